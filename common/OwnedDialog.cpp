#include "common/OwnedDialog.h"

#include "common/LanguageFile.h"
#include "common/PostMsg.h"
#include "common/ProgramName.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace {
// Not on the screen for the user: hidden after it was shown (in the tray), or minimised. A
// window never shown yet counts as there.
bool awayFromScreen(const QWidget* window)
{
    return (window->isHidden() && window->testAttribute(Qt::WA_WState_ExplicitShowHide)) || window->isMinimized();
}

// While the dialog maps, a modal window that is never on the screen stands first among the
// modal windows. Qt's X11 plugin asks the window manager to activate the first modal window
// when it maps it, and openbox obeys such a request as if the user had made it (raising the
// dialog and its window over the program in use). Once the dialog is Qt's modal window
// (its window blocked), the stand-in shows; the dialog then maps with nothing asked, and the
// window manager, which keeps the keyboard with the program in use, only marks it as
// wanting attention.
class StandInFirst : public QObject {
public:
    StandInFirst(QWindow* dialog, QWidget* standIn)
        : m_dialog(dialog)
        , m_standIn(standIn)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_standIn->isVisible() && event->type() == QEvent::WindowBlocked
            && QGuiApplication::modalWindow() == m_dialog)
            m_standIn->show();
        return false;
    }

private:
    QWindow* m_dialog;
    QWidget* m_standIn;
};
}  // namespace

OwnedDialog::OwnedDialog(QWidget* parent)
    : QDialog(parent)
{
    // The program ends by its own ways out only: Qt would end it when a dialog closes while
    // the window is in the tray, the dialog being the last window it counts.
    setAttribute(Qt::WA_QuitOnClose, false);
}

OwnedDialog::~OwnedDialog() = default;

void OwnedDialog::setOpener(const QWidget* opener)
{
    m_opener = opener;
}

QWidget* OwnedDialog::owner() const
{
    return m_owner;
}

QWidget* OwnedDialog::currentOwner() const
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return modal;
    if (m_opener)
        return m_opener->window();
    QWidget* active = QApplication::activeWindow();
    return active != this ? active : nullptr;
}

void OwnedDialog::setVisible(bool visible)
{
    if (!visible) {
        if (m_waiting) {
            stopWaiting();
            // Not shown this time: QDialog would take this hide for a repeated one and leave
            // its exec() running.
            setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        }
        QDialog::setVisible(false);
        return;
    }
    if (m_waiting)
        return;
    if (isVisible()) {
        QDialog::setVisible(true);
        return;
    }
    m_owner = currentOwner();
    if (m_owner && awayFromScreen(m_owner)) {
        m_waiting = true;
        // Where it stands over the window; the window may come back elsewhere.
        m_offsetInOwner = testAttribute(Qt::WA_Moved) ? pos() - m_owner->mapToGlobal(QPoint(0, 0)) : QPoint();
        m_owner->installEventFilter(this);
        return;
    }
    // Nothing of the program has the keyboard: the user is in another program, and this
    // dialog comes unasked (a load after a wake, a notice).
    const bool unasked = m_owner && QGuiApplication::applicationState() != Qt::ApplicationActive;
    showOverOwner(unasked);
}

void OwnedDialog::showOverOwner(bool unasked)
{
    create();
    QWindow* window = windowHandle();
    if (window)
        window->setTransientParent(m_owner ? m_owner->windowHandle() : nullptr);
    if (!unasked || !window || windowModality() == Qt::NonModal) {
        // A dialog that is not modal maps without a request: the window manager decides,
        // and gives no keyboard to a dialog whose window is not in use.
        QDialog::setVisible(true);
    } else {
        if (!m_standIn) {
            m_standIn = std::make_unique<QWidget>(nullptr, Qt::Window);
            m_standIn->setAttribute(Qt::WA_DontShowOnScreen);
            m_standIn->setAttribute(Qt::WA_QuitOnClose, false);
            m_standIn->setWindowModality(Qt::ApplicationModal);
            // Made now: Qt walks its windows while the stand-in shows.
            m_standIn->winId();
        }
        StandInFirst standInFirst(window, m_standIn.get());
        qApp->installEventFilter(&standInFirst);
        QDialog::setVisible(true);
        qApp->removeEventFilter(&standInFirst);
        m_standIn->hide();
    }
    if (unasked)
        QApplication::alert(m_owner);
}

void OwnedDialog::stopWaiting()
{
    m_waiting = false;
    if (m_owner)
        m_owner->removeEventFilter(this);
}

bool OwnedDialog::event(QEvent* event)
{
    // Closed while it waits: QDialog would find nothing shown to reject.
    if (event->type() == QEvent::Close && m_waiting)
        reject();
    return QDialog::event(event);
}

bool OwnedDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_waiting && watched == m_owner
        && (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange)) {
        // Once the owner's own show is done, so that the window manager has it first.
        QTimer::singleShot(0, this, [this] {
            if (!m_waiting || (m_owner && awayFromScreen(m_owner)))
                return;
            stopWaiting();
            if (m_owner && testAttribute(Qt::WA_Moved))
                move(m_owner->mapToGlobal(QPoint(0, 0)) + m_offsetInOwner);
            // The window came back by the user's hand: the dialog takes the keyboard.
            showOverOwner(false);
        });
    }
    return QDialog::eventFilter(watched, event);
}

namespace {
// "<heading> - <program>", or the program's name alone without a heading.
QString dialogWindowName(const QString& heading)
{
    const QString program = QString::fromLatin1(ProgramName);
    return heading.isEmpty() ? program : heading + QStringLiteral(" - ") + program;
}
}  // namespace

void OwnedDialog::nameWindowAfter(const QString& section, const QString& element)
{
    if (m_nameSection.isEmpty())
        connect(PostMsg::instance(), &PostMsg::SigChangeLanguage, this, &OwnedDialog::applyWindowName);
    m_nameSection = section;
    m_nameElement = element;
    applyWindowName(currentLanguageIndex());
}

void OwnedDialog::applyWindowName(int languageIndex)
{
    QString heading;
    loadLanguageSection(languageIndex, m_nameSection, {m_nameElement},
                        [&heading](const QString&, const QString& text) { heading = text.simplified(); });
    setWindowTitle(dialogWindowName(heading));
}
