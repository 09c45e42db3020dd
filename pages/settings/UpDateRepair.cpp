/*
 * A dialog that reflashes firmware onto a device left in its boot loader. The image comes either
 * from a caller that checked it into the dialog (CheckFirmwareFile, then StartRepair) or from the
 * stored fail records, chosen by chooseRecordedDevice. RunUpgrade hands the image to the USB
 * library with OnRepairStatus as its callback and starts a watchdog that ticks every scaled
 * second. The PostMsg progress and result signals update the spin box and the message, and the
 * result stops the watchdog. Closing and confirming are refused while RepairBusy is set. A dialog
 * destroyed with its watchdog still running leaves keepWatchingRepair polling on the application
 * object.
 */
#include "pages/settings/UpDateRepair.h"

#include "ui_UpDateRepair.h"

#include "common/DialogFrame.h"
#include "common/LanguageFile.h"
#include "common/PostMsg.h"
#include "common/ProgramWaits.h"
#include "common/SkinStyles.h"
#include "common/StyleSheetUrl.h"
#include "common/UserConfig.h"
#include "device/FirmwareFiles.h"
#include "device/FirmwareUpgrade.h"
#include "device/RepairRecords.h"
#include "device/SharedFlags.h"
#include "device/QuitRefusal.h"

#include "HIDUsb.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>

namespace {

// How often the dialog looks whether its upgrade went silent.
constexpr int WatchdogCheckMs = 1000;

// Keeps watching a repair whose dialog was closed before its final report, so a library that
// never finishes still gives the firmware back to the online poll.
void keepWatchingRepair()
{
    // This re-arms itself one scaled second at a time while a repair runs and the watchdog returns
    // false. The application object is the timer's context, so the chain outlives the dialog.
    if (!RepairUpgradeRunning())
        return;
    QTimer::singleShot(ProgramWaits::scaled(WatchdogCheckMs), QCoreApplication::instance(), [] {
        if (!RepairUpgradeWatchdog())
            keepWatchingRepair();
    });
}

}  // namespace

UpDateRepair::UpDateRepair(QWidget* parent)
    : OwnedDialog(parent)
    , ui(new Ui::UpDateRepair)
{
    ui->setupUi(this);
    nameWindowAfter(QStringLiteral("AutoRepair"), QStringLiteral("Title"));
    PostMsg* hub = PostMsg::instance();
    connect(hub, &PostMsg::SigChangeLanguage, this, &UpDateRepair::SlotChangeLanguage);
    m_pictureFolder = pictureFolder(QStringLiteral("WarningDialog"));
    setWindowFlags(dialogWindowFlags());
    const QString label = skinColor(QStringLiteral("LabelColor"));
    const QString button = skinColor(QStringLiteral("ButtonColor"));
    const QString& folder = m_pictureFolder;
    ui->ToolText->setStyleSheet(QStringLiteral("#ToolText{color: rgb(") + label
                                + QStringLiteral(");background-color:rgba(0,0,0,0);}"));
    ui->spinBox->setStyleSheet(QStringLiteral("#spinBox{border: none;background-color:rgba(0,0,0,0);color: rgb(")
                               + label + QStringLiteral(");}"));
    ui->NewHong->setStyleSheet(QStringLiteral("#NewHong{border:0px;background-position:center;background-repeat:no-repeat;"
                                              "color: rgb(")
                               + button + QStringLiteral(");border-image: ")
                               + styleSheetUrl(folder + QStringLiteral("Confirm.png"))
                               + QStringLiteral(";}QToolButton:pressed{border-image: ")
                               + styleSheetUrl(folder + QStringLiteral("ConfirmClick.png")) + QStringLiteral("; }"));
    ui->CloseButton->setStyleSheet(closeButtonStyle(folder));
    ui->AutoRepair->setStyleSheet(backgroundStyle(QStringLiteral("AutoRepair"), folder));
    connect(hub, &PostMsg::SigAutoRepair, this, &UpDateRepair::SlotAutoRepair);
    connect(hub, &PostMsg::SigAutoRepairProgress, this, &UpDateRepair::SlotAutoRepairProgress);
    ui->NewHong->hide();
    ui->spinBox->hide();
    ui->ToolText->setContentsMargins(10, 0, 10, 0);  // wrapped lines keep clear of the edges

    // This is called once here so the message texts exist before any slot or RunUpgrade uses them.
    SlotChangeLanguage(currentLanguageIndex());
    // The shortcut is set after the texts, because setting a button's text can replace its
    // shortcut.
    ui->NewHong->setShortcut(QKeySequence(Qt::Key_Return));

    m_watchdog = new QTimer(this);
    // Each tick lets the repair code judge whether the upgrade went silent. The final report stops
    // the timer.
    connect(m_watchdog, &QTimer::timeout, this, [] { RepairUpgradeWatchdog(); });
}

UpDateRepair::~UpDateRepair()
{
    // An active watchdog means no final report has arrived yet. The polling moves to
    // keepWatchingRepair so it outlives this dialog.
    if (m_watchdog->isActive())
        keepWatchingRepair();
    delete ui;
}

bool UpDateRepair::CheckFirmwareFile(UpDateRepair* dialog, uint8_t kind, QString deviceVersion, QString modelName,
                                     uint8_t cid, uint8_t mid)
{
    // Without a dialog there is nowhere to keep the images, so the check fails.
    if (!dialog)
        return false;
    // On success the checked images are left in the dialog's m_images, which StartRepair then
    // sends as they are.
    return FirmwareFiles::CheckRepairFirmwareFile(FirmwareFiles::BinFolder(), dialog->m_images,
                                                  {kind, deviceVersion, modelName, cid, mid});
}

void UpDateRepair::StartRepair(int index)
{
    // Repair mode makes RunUpgrade send m_images directly instead of choosing from the fail
    // records.
    m_repairMode = true;
    m_repairIndex = index;
    RunUpgrade();
}

void UpDateRepair::showMessage(const QString& text)
{
    ui->ToolText->setText(text);
    // The confirm button appears with every message so the user can dismiss it.
    ui->NewHong->show();
}

QStringList UpDateRepair::recordFromImage() const
{
    // This builds the four fields kind, type, CID and MID, in the order chooseRecordedDevice
    // parses them. An unreadable first image gives an empty list.
    FirmwareFiles::FirmwareHeader header;
    if (!FirmwareFiles::ReadHeader(m_images.value(0), &header))
        return {};
    int type = 0;
    // A type is searched only for receivers. It is the first of 1, 2 and 4 whose configured model
    // name, in the group of the image's MID, equals the header's model name. A match for type 2
    // gives {kind, "2", cid, mid}; a mouse or no match leaves 0.
    if (header.kind == FirmwareFiles::ReceiverKind) {
        const QString group = CatalogueGroupOfMid(header.mid);
        for (int t : {1, 2, 4}) {
            const QString name = group.isEmpty() ? QString()
                                                 : UserConfig::instance()->value(group, FirmwareFiles::ReceiverModelKey(t));
            if (!name.isEmpty() && name == header.modelName) {
                type = t;
                break;
            }
        }
    }
    return {QString::number(header.kind), QString::number(type), QString::number(header.cid),
            QString::number(header.mid)};
}

QByteArray UpDateRepair::chooseRecordedDevice()
{
    // Only the first record is checked for its form. A malformed one is removed both from the
    // store and from the list.
    QStringList records = ReadFailRecords();
    if (!records.isEmpty() && ParseFailRecord(records.first()).isEmpty())
        RemoveFailRecord(records.takeFirst());  // malformed: nothing can be repaired from it
    // several keeps the first record that has more than one device in its boot loader. damaged
    // notes a waiting device whose image was refused.
    QString several;
    bool damaged = false;
    QStringList waitingUnfit;  // plugged in, in its boot loader, no image of its own
    QStringList plugIn;        // not plugged in (or not in its boot loader), an image waits for it
    QStringList awayUnfit;     // not plugged in, and no image would fit it
    for (const QString& record : qAsConst(records)) {
        const QStringList fields = ParseFailRecord(record);
        // No model of that MID: the record stays for a catalogue that knows it.
        if (CatalogueGroupOfMid(fields.at(3).toInt()).isEmpty())
            continue;
        const uint8_t kind = uint8_t(fields.at(0).toInt());
        const uint8_t cid = uint8_t(fields.at(2).toInt());
        const uint8_t mid = uint8_t(fields.at(3).toInt());
        const QString imageName = RepairImageName(record);
        QList<QByteArray> images;
        bool refused = false;
        // A receiver type the catalogue names no firmware for is never sent an image.
        const bool found = (kind == FirmwareFiles::MouseKind || !imageName.isEmpty())
                           && FirmwareFiles::CheckRepairFirmwareFile(FirmwareFiles::BinFolder(), images,
                                                                     {kind, QString(), imageName, cid, mid}, &refused);
        if (!found) {
            // Said of a device that waits; one that is away is asked for only if no other is.
            const int type = kind == FirmwareFiles::ReceiverKind ? fields.at(1).toInt() : 0;
            // A device of this model found in its boot loader decides which message the record can
            // lead to.
            const bool waits = BootDevicesOfModel(kind, cid, mid, type) > 0;
            if (waits && refused)
                damaged = true;
            else
                (waits ? waitingUnfit : awayUnfit) << record;
            continue;
        }
        // The search for this very image: a device of another type is never counted, nor sent it.
        const int count = BootDevicesForImage(images.value(0));
        // Exactly one matching device settles the choice: its images are kept and its record is
        // set. The first record to reach this wins, even if an earlier one was ambiguous.
        if (count == 1) {
            m_images = images;
            SetRepairFailRecord(fields);
            return images.value(0);
        }
        // A count above one leaves the choice open, and only the first such record is named.
        if (count > 1 && several.isEmpty())
            several = record;
        else if (count == 0)
            plugIn << record;
    }
    // Without a single device, one message is shown by priority: ambiguous first, then a refused
    // image, then devices to plug in, then waiting devices with no image, then absent ones. With
    // every list empty, nothing is shown.
    if (!several.isEmpty())
        showMessage(SameDeviceText.arg(RepairDeviceName(several)));
    else if (damaged)
        showMessage(BadFileText);
    else if (!plugIn.isEmpty())
        showMessage(NoDeviceText.arg(RepairDeviceNames(plugIn)));
    else if (!waitingUnfit.isEmpty())
        showMessage(NoImageText.arg(RepairDeviceNames(waitingUnfit)));
    else if (!awayUnfit.isEmpty())
        showMessage(NoImageText.arg(RepairDeviceNames(awayUnfit)));
    // An empty result makes RunUpgrade stop at its header check.
    return QByteArray();
}

void UpDateRepair::RunUpgrade()
{
    // m_armed allows one run per arming. It is cleared once the upgrade has been started.
    if (!m_armed)
        return;
    const QByteArray image = m_repairMode ? m_images.value(0) : chooseRecordedDevice();
    FirmwareFiles::FirmwareHeader header;
    if (!FirmwareFiles::ReadHeader(image, &header))
        return;  // nothing that was not checked is ever sent
    // In repair mode the device is recorded from its own image, in the same four-field form as the
    // fail records.
    if (m_repairMode)
        SetRepairFailRecord(recordFromImage());

    FirmwareIdle = 0;
    ui->ToolText->setText(UpdateNotMoveText);
    BeginRepairUpgrade(image);
    // bytes points into image, which stays in scope for the whole call.
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.constData());
    AskUnlessQuitting([&] { UsbUpgrade_Start(bytes, uint32_t(image.size()), OnRepairStatus, 10000); });
    m_armed = false;
    ui->spinBox->show();
    ui->NewHong->hide();
    ui->spinBox->setValue(0);
    // The watchdog runs until SlotAutoRepair reports a result, or until the destructor hands the
    // watch to keepWatchingRepair.
    m_watchdog->start(ProgramWaits::scaled(WatchdogCheckMs));
}

void UpDateRepair::SlotAutoRepairProgress(int index)
{
    ui->spinBox->setValue(index);
}

void UpDateRepair::SlotAutoRepair(int index)
{
    m_watchdog->stop();
    // Any non-zero index counts as a failure.
    ui->ToolText->setText(index != 0 ? UpdateFailText : UpdateSuccessText);
    ui->spinBox->hide();
    ui->NewHong->setShortcut(QKeySequence(Qt::Key_Return));
    ui->NewHong->show();
}

void UpDateRepair::on_CloseButton_clicked()
{
    // While a repair is busy the close is ignored. reject sends Escape and the window's own close
    // here as well.
    if (RepairBusy.load() != 0)
        return;
    QDialog::reject();
}

void UpDateRepair::on_NewHong_clicked()
{
    // Confirming is refused under the same busy rule as closing.
    if (RepairBusy.load() != 0)
        return;
    QDialog::accept();
}

void UpDateRepair::reject()
{
    on_CloseButton_clicked();
}

void UpDateRepair::SlotChangeLanguage(int index)
{
    const QStringList known{QStringLiteral("ToolText"),   QStringLiteral("NewHong"),    QStringLiteral("UpdateNotMove"),
                            QStringLiteral("NoDevice"),   QStringLiteral("SameDevice"), QStringLiteral("UpdateFail"),
                            QStringLiteral("UpdateSuccess"), QStringLiteral("BadFile"),    QStringLiteral("NoImage")};
    // Each text either replaces a label at once or is kept for later messages. An element that
    // matches no branch changes nothing.
    loadLanguageSection(index, QStringLiteral("AutoRepair"), known, [this](const QString& element, const QString& text) {
        if (element == QLatin1String("ToolText"))
            ui->ToolText->setText(text);
        else if (element == QLatin1String("NewHong"))
            ui->NewHong->setText(text);
        else if (element == QLatin1String("UpdateNotMove"))
            UpdateNotMoveText = text;
        else if (element == QLatin1String("NoDevice"))
            NoDeviceText = text;
        else if (element == QLatin1String("SameDevice"))
            SameDeviceText = text;
        else if (element == QLatin1String("UpdateFail"))
            UpdateFailText = text;
        else if (element == QLatin1String("UpdateSuccess"))
            UpdateSuccessText = text;
        else if (element == QLatin1String("BadFile"))
            BadFileText = text;
        else if (element == QLatin1String("NoImage"))
            NoImageText = text;
    });
}
