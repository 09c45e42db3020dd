/*
 * A settings dialog that lets the user pick the program language, shows the receiver's and the
 * mouse's firmware versions, opens the link written on a button and hands off to the pairing
 * dialog. Picking a language stores its index and broadcasts it through PostMsg. A LanguageChange
 * event then retranslates the form and keeps the chosen item. Holding the left button down drags
 * the window.
 */
#include "pages/settings/LanSetting.h"

#include "ui_LanSetting.h"

#include "common/LanguageNames.h"
#include "common/MacroSetting.h"
#include "common/PostMsg.h"
#include "common/UserConfig.h"
#include "device/CurrentDevice.h"
#include "device/DeviceRecords.h"
#include "device/Worker.h"
#include "pages/settings/Match.h"
#include "widgets/AfterHandler.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QUrl>

LanSetting::LanSetting(QWidget* parent)
    : OwnedDialog(parent)
    , ui(new Ui::LanSetting)
{
    ui->setupUi(this);
    nameWindowAfter(QStringLiteral("FormSetting"), QStringLiteral("label_2"));  // "Language"
    // The form's labels are white: on the desktop's light window colour they could not be read.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(30, 35, 42));
    setPalette(dark);
    setAutoFillBackground(true);
    fillLanguageBox();
    m_transition = UserConfig::instance()->value(QStringLiteral("Option"), QStringLiteral("Transition")).toInt();
}

LanSetting::~LanSetting()
{
    delete ui;
}

void LanSetting::fillLanguageBox()
{
    // Item index = language index. The box starts at the first item, whatever is stored.
    const bool blocked = ui->comboBox->blockSignals(true);
    ui->comboBox->clear();
    ui->comboBox->addItems(LanguageNames());
    ui->comboBox->setCurrentIndex(0);
    // This restores the earlier blocked state rather than simply unblocking, so a caller that had
    // already blocked the box keeps it blocked.
    ui->comboBox->blockSignals(blocked);
}

void LanSetting::ShowVersions()
{
    // The versions come from the current device's record, looked up in the main page's list. The
    // receiver's version goes to label_2 and the mouse's to label_5.
    const DeviceVersions versions = CurrentDeviceVersions(CurrentDeviceRecord(), MainPageDeviceList);
    ui->label_2->setText(versions.receiver);
    ui->label_5->setText(versions.mouse);
}

void LanSetting::on_comboBox_activated(int index)
{
    // The index is stored as text and then sent twice. Match, among other listeners of
    // SigChangeLanguage, reloads its texts from it.
    MacroSetting::instance()->setValue(QStringLiteral("Language"), QStringLiteral("Language"), QString::number(index));
    PostMsg::instance()->SendChangeLanguage(index);
    PostMsg::instance()->SendLanguageSameA(index);
}

void LanSetting::on_pushButton_clicked()
{
    // The button's own text serves as the address. Tolerant mode accepts it as typed.
    QDesktopServices::openUrl(QUrl(ui->pushButton->text(), QUrl::TolerantMode));
}

void LanSetting::on_pushButton_2_clicked()
{
    // The geometry and the owner are read before the close, because the deferred lambda must not
    // touch this dialog.
    const QRect area = geometry();
    // The pairing belongs to the window this dialog belonged to.
    const QPointer<QWidget> opener = owner();
    // While m_busy is set, the dialog stays open and the pairing still starts.
    if (!m_busy)
        close();
    // This dialog may be gone by then (closed above): the pairing needs nothing of it.
    runAfterHandler(qApp, [area, opener] {
        Match match;
        match.SetPairButtonImage();
        // This centres the pairing dialog on this dialog's old area. For a 548×302 area at (100,
        // 100) it lands at (100 + 274 − 220, 100 + 151 − 120) = (154, 131).
        match.move(area.x() + area.width() / 2 - 220, area.y() + area.height() / 2 - 120);
        match.setOpener(opener);
        // exec blocks in its own event loop, so the resume below runs only after the pairing
        // dialog has closed.
        match.exec();
        // The pairing dialog left the choice page's hot-plug callback registered.
        ResumeFrameLinkAfterPairing();
    });
}

void LanSetting::on_Receive_clicked() {}

void LanSetting::on_Mouse_clicked() {}

void LanSetting::mousePressEvent(QMouseEvent* event)
{
    m_pressGlobal = event->globalPos();
    m_pressWindowPos = pos();
    // The offset from the window's corner to the cursor is kept, so a move keeps that same point
    // under the cursor.
    m_dragOffset = m_pressGlobal - m_pressWindowPos;
}

void LanSetting::mouseMoveEvent(QMouseEvent* event)
{
    // The cursor must be inside the fixed 548×302 rectangle at each move. Leaving it pauses the
    // drag until the cursor comes back.
    const bool inside = QRect(0, 0, 548, 302).contains(event->pos());
    if (event->buttons() == Qt::LeftButton && !isMaximized() && !m_dragOffset.isNull() && inside)
        move(event->globalPos() - m_dragOffset);
}

void LanSetting::mouseReleaseEvent(QMouseEvent*)
{
    // A zero offset disables dragging until the next press.
    m_dragOffset = QPoint(0, 0);
}

void LanSetting::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi can reset the box. The index is saved and put back with signals blocked,
        // so no index-change signal fires.
        const int index = ui->comboBox->currentIndex();
        const bool blocked = ui->comboBox->blockSignals(true);
        ui->retranslateUi(this);
        ui->comboBox->setCurrentIndex(index);
        ui->comboBox->blockSignals(blocked);
    }
    QDialog::changeEvent(event);
}
