/*
 * Builds the program's frameless, skinned dialogs from a DialogLayout. The constructor places the
 * background, close button and label, adds one tool button per layout entry, and applies the
 * skin's styles and the window flags. The window title comes from the SharedHeadings table or from
 * the section's own "Title". finishSetup() has to run after the subclass's widgets exist: it
 * connects slots by name and loads the current language's texts, and language changes reload those
 * texts later. Two free helpers keep a label's text off the dialog's edges and centre a dialog
 * over another widget.
 */
#include "common/DialogFrame.h"

#include "common/LanguageFile.h"
#include "common/PostMsg.h"
#include "common/SkinStyles.h"
#include "ui_DialogFrame.h"

#include <QKeySequence>
#include <QToolButton>

#include <algorithm>

namespace {

// The headings that name the windows of the dialogs about a subject that a page shows a
// heading for, by the dialog's language section. Every other dialog's window is named after
// the "Title" of its own section.
struct SharedHeading {
    const char* section;
    const char* headingSection;
    const char* element;
};
// nameWindow() scans this table linearly and uses the first entry whose section matches; any
// section that is not listed falls back to its own "Title".
constexpr SharedHeading SharedHeadings[] = {
    {"ContainReset", "Buttoninterface", "Reset"},
    {"RePair", "FormSetting", "label_8"},
    {"ButtonOnly", "Buttoninterface", "LeftKey_3"},
    {"MaxThree", "Buttoninterface", "DPI_8"},
    {"groupKey", "Buttoninterface", "DPI_8"},
    {"FireKey", "Buttoninterface", "DPI_6"},
    {"LessThree", "Buttoninterface", "checkBox"},
    {"MakeMacro", "Macro", "label"},
    {"SameMacro", "Macro", "label"},
    {"Limit", "Macro", "label"},
    {"AddDelayTime", "Macro", "ChooseEvent3"},
    {"AutoStartFail", "FormSetting", "label_10"},
};

}  // namespace

// The constructor applies these flags once all its widgets are built.
Qt::WindowFlags dialogWindowFlags()
{
#ifdef Q_OS_WIN
    // 0x6C12: with its owner set, Windows keeps it above that window only.
    return Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
           Qt::BypassWindowManagerHint;
#else
    // A window the manager keeps: only a dialog type gets the owner as its transient parent, and
    // an override-redirect window would never get the keyboard from a click.
    return Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
#endif
}

DialogFrame::DialogFrame(const DialogLayout& setup, QWidget* parent)
    : OwnedDialog(parent)
    , ui(new Ui::DialogFrame)
    , m_layout(setup)
{
    ui->setupUi(this);
    nameWindow(setup.section);
    setFixedSize(setup.size);
    ui->Background->setFixedSize(setup.size);
    ui->Background->setObjectName(setup.frameName);
    ui->CloseButton->setGeometry(setup.closeButton);
    ui->label->setGeometry(setup.label);
    keepTextOffDialogEdges(ui->label, setup.size.width());
    ui->label->setText(setup.labelText);
    ui->label->setAlignment(setup.labelAlignment);
    QFont labelFont = ui->label->font();
    labelFont.setPointSize(setup.labelPointSize);
    ui->label->setFont(labelFont);

    const QString imageFolder = pictureFolder(setup.pictureFolderName);
    const QString buttonStyle = confirmButtonStyle(skinColor(QStringLiteral("ButtonColor")), imageFolder,
                                                   setup.confirmImage, setup.confirmPressedImage);
    QFont buttonFont = ui->label->font();
    buttonFont.setPointSize(11);
    // The divider sits 8 px above the highest button and is inset 20 px on each side. For buttons
    // whose top is 150 in a dialog 200 wide, it runs from x 20 at y 142 and is 160 wide.
    if (!setup.buttons.isEmpty()) {
        // A faint divider above the button row, only where there is a row.
        int top = setup.size.height();
        for (const DialogLayout::Button& entry : setup.buttons)
            top = qMin(top, entry.geometry.top());
        auto* divider = new QFrame(ui->Background);
        divider->setObjectName(QStringLiteral("ButtonDivider"));
        divider->setGeometry(20, top - 8, setup.size.width() - 40, 1);
        divider->setStyleSheet(QStringLiteral("#ButtonDivider{border:0px;background-color: rgba(255, 255, 255, 14);}"));
    }
    for (const DialogLayout::Button& entry : setup.buttons) {
        auto* button = new QToolButton(ui->Background);
        button->setObjectName(entry.name);
        button->setGeometry(entry.geometry);
        button->setFont(buttonFont);
        button->setAutoRaise(true);
        button->setText(entry.text);
        button->setStyleSheet(buttonStyle);
    }

    connect(PostMsg::instance(), &PostMsg::SigChangeLanguage, this, &DialogFrame::SlotChangeLanguage);

    setWindowFlags(dialogWindowFlags());
    ui->label->setStyleSheet(labelColorStyle(skinColor(QStringLiteral("LabelColor"))));
    ui->Background->setStyleSheet(setup.stretchBackground ? stretchedBackgroundStyle(setup.frameName, imageFolder)
                                                          : backgroundStyle(setup.frameName, imageFolder));
    ui->CloseButton->setStyleSheet(closeButtonStyle(imageFolder));
}

DialogFrame::~DialogFrame()
{
    delete ui;
}

// A section such as "MakeMacro" takes its title from the "label" element of "Macro", the heading
// its page shows.
void DialogFrame::nameWindow(const QString& section)
{
    for (const SharedHeading& heading : SharedHeadings) {
        if (section == QLatin1String(heading.section)) {
            nameWindowAfter(QLatin1String(heading.headingSection), QLatin1String(heading.element));
            return;
        }
    }
    nameWindowAfter(section, QStringLiteral("Title"));
}

QString DialogFrame::frameName() const
{
    return m_layout.frameName;
}

void DialogFrame::finishSetup()
{
    // Naming the dialog after its class gives the style sheets and the language lookup a fixed
    // object name. connectSlotsByName then links slots named after the buttons' object names to
    // those buttons, including the buttons made from the layout.
    setObjectName(QString::fromLatin1(metaObject()->className()));
    QMetaObject::connectSlotsByName(this);
    SlotChangeLanguage(currentLanguageIndex());
}

// Every element listed in the layout is passed to applyText(), which subclasses can override to
// handle their own widgets.
void DialogFrame::SlotChangeLanguage(int index)
{
    loadLanguageSection(index, m_layout.section, m_layout.elements,
                        [this](const QString& element, const QString& text) { applyText(element, text); });
    // Setting a button's text resets its shortcut to the text's mnemonic.
    if (m_returnButton)
        m_returnButton->setShortcut(QKeySequence(Qt::Key_Return));
}

void DialogFrame::applyText(const QString& element, const QString& text)
{
    setWidgetText(this, element, text);
}

QLabel* DialogFrame::label() const
{
    return ui->label;
}

QFrame* DialogFrame::background() const
{
    return ui->Background;
}

// findChild searches recursively by object name and returns null when no button carries that name.
QToolButton* DialogFrame::button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

// The button must not be null; the shortcut is kept here so that SlotChangeLanguage can restore it
// after each text change.
void DialogFrame::confirmWithReturn(QToolButton* button)
{
    m_returnButton = button;
    button->setShortcut(QKeySequence(Qt::Key_Return));
}

// Pads only the side that lies closer than 12 px to the dialog's edge. In a dialog 300 wide, a
// label spanning x 4 to 295 gets 8 px on the left and, since 300 − 1 − 295 = 4, 8 px on the right;
// a label starting at 20 gets no left padding.
void keepTextOffDialogEdges(QLabel* label, int dialogWidth)
{
    constexpr int EdgeMargin = 12;
    const QRect area = label->geometry();
    const int left = std::max(0, EdgeMargin - area.left());
    const int right = std::max(0, EdgeMargin - (dialogWidth - 1 - area.right()));
    label->setContentsMargins(left, 0, right, 0);
}

// Centres in global coordinates and then shifts left by `left` and up by `up`. For `over` at (100,
// 100) with size 400×300 and a 200×100 dialog, it moves the dialog to (200, 200). An OwnedDialog
// also records `over` as its opener; a null argument does nothing.
void placeCentred(QWidget* dialog, const QWidget* over, int left, int up)
{
    if (!dialog || !over)
        return;
    if (auto* owned = qobject_cast<OwnedDialog*>(dialog))
        owned->setOpener(over);
    const QPoint corner = over->mapToGlobal(QPoint(0, 0));
    dialog->move(corner.x() + (over->width() - dialog->width()) / 2 - left,
                 corner.y() + (over->height() - dialog->height()) / 2 - up);
}
