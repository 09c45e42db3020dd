#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QWidget>

#include "common/DeviceAllInfo.h"
#include "device/RepairRecords.h"

class DamagedInstall;
class QLabel;
class mytoolButtonEnter;
namespace Ui {
class DialogChange;
}

// The device-choice page: one picture tile per mouse or receiver that the device library finds
// under the catalogue's ids, three to a page, with paging arrows, the language choice and the
// firmware repair button. It never scans by itself: the library's hot-plug call
// (OnChoicePageUsbChanged) rescans and rebuilds the tiles. A tile click chooses the device.
class DialogChange : public QWidget {
    Q_OBJECT
public:
    explicit DialogChange(QWidget* parent = nullptr);
    ~DialogChange() override;

    // The page, reached by the hot-plug callback; null while there is none.
    static DialogChange* instance();

    // What the hot-plug call does: repair state, rescan, tiles.
    void RescanAndBuild();

    // Replaces every tile with one per record of ChoiceDeviceList (or shows the notice of
    // identical devices and no tile).
    void BuildDeviceTiles();

    // Texts of the current language (empty until a language file supplied them).
    QString noDeviceText() const { return NoDeviceText; }
    QString repairText() const { return RepairText; }

public slots:
    // Re-checks the device of tile `tile` and updates its picture and marks.
    void RefreshDeviceTile(int tile);

    void on_MinButton_clicked();
    void on_CloseButton_clicked();
    void on_LeftButton_clicked();
    void on_RightButton_clicked();
    void on_Repair_clicked();
    void on_comboBox_activated(int index);
    void SlotSameLanguageA(int index);
    void SlotUpDateButton(bool IsHide);
    void SlotEnterKey();
    void ChangeDialogLanguage(int index);
    // A tile was clicked: choose its device, or offer pairing and repair for a lone receiver.
    void slotButtonClicked();

signals:
    // A tile click is about to choose a device: whatever listens to the choice must exist.
    void frameNeeded();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Offers Repair for the devices it can mend now (RepairOffer, by the last census) and says
    // what waits and what to do about it, beside the tiles or in place of them.
    void applyRepairState();
    // The repair note above the tiles, one line per kind of offer; hidden when nothing is
    // recorded or waits. The caption where no tile shows: the no-device text.
    void showCaption();
    // The repair dialog, for the records as the current census sorts them.
    void runRepair();
    // Asks the library, off the GUI thread, which devices wait in their boot loaders; the answer
    // (censusTaken) sets the records by it. While one runs, a rescan asks for one more after it.
    void askForWaitingDevices();
    void censusTaken(quint64 ticket, const BootCensus& census);
    void clearTiles();
    // No tile to show: the no-device text instead of the tile caption, no paging arrows.
    void showNoTiles();
    void makeTile(QWidget* page, int tile, int tilesOnPage, int position);
    void setTilePicture(int tile, const QString& picture);
    // A tile page opened for the first time: its tiles take the pictures they wait for.
    void openTilePage(int index);
    void selectDevice(const DeviceAllInfo& e);
    // A damaged device list or English language file: the notice that says so, and the device
    // list's fault as the caption where the page would ask for a mouse.
    void reportDamagedInstall();
    QString noDeviceCaption() const;

    Ui::DialogChange* ui;
    QString m_pictureDir;
    // Tile widgets by tile number; the badges only so that they can be deleted.
    QList<QPointer<mytoolButtonEnter>> m_tileButtons;
    QList<QPointer<QLabel>> m_offlineMarks;
    QList<QPointer<QLabel>> m_connectionMarks;
    QList<QPointer<QLabel>> m_badges;
    // The last scan as found, before the tiles drop a receiver beside its mouse's cable.
    QList<DeviceAllInfo> m_scannedDevices;
    // The last census of the devices that wait in their boot loaders; current until a rescan.
    BootCensus m_census;
    bool m_censusCurrent = false;
    bool m_censusRunning = false;
    bool m_censusAgain = false;
    quint64 m_censusTicket = 0;
    bool m_startCensusDone = false;
    // Repair was clicked while no current census was in: the dialog opens once it is.
    bool m_repairAsked = false;
    bool m_duplicateNoticeOpen = false;
    bool m_damagedList = false;
    QString m_damagedListText;
    QPointer<DamagedInstall> m_damagedNotice;

    QString m_repairNote;
    QString NoDeviceText;
    QString RepairText;
    QString RepairWaitingText;
    QString RepairAwayText;
    QString RepairSeveralText;
    QString NoRepairImageText;
    QString OfflineTip1;
    QString OfflineTip2;
    // Last member: destroyed first, it waits for a census still running.
    QThreadPool m_censusPool;
};

// The choice page's hot-plug callback: rescans the devices and rebuilds the tiles.
void OnChoicePageUsbChanged();
