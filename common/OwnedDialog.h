#pragma once
#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

class QWindow;

// Base of the program's own dialogs: a window that belongs to the window it was opened from.
// That window is the dialog's transient parent, which under X11 lets the window manager keep
// the dialog above it (and not above other programs), minimise and restore the two together and
// give the dialog the keyboard on a click; on Windows it is the dialog's owner window.
//
// The window it belongs to is decided at each show: the topmost modal dialog when one runs (a
// dialog opened over another belongs to it), else the window of the opener that
// placeCentred() or setOpener() named, else the active window. While that window is hidden (in
// the tray) or minimised, the dialog waits and shows once the window is back, not alone on
// the desktop, at its place over the window where the window is then; exec() keeps running
// meanwhile and a close ends it as usual.
//
// A dialog that comes while the user is in another program (none of this program's windows
// has the keyboard: a load after a wake, a notice) waits in the same way until the user comes
// back: its window asks for attention meanwhile (the urgency hint), and the dialog shows once
// the window is active again or is clicked into; the click only brings the dialog. Nothing is
// mapped meanwhile, so no window manager, whatever its rule for new windows, can hand it the
// keyboard or raise it over the program in use. What the dialog stands for goes on as it
// waits; closed meanwhile, it never shows.
class OwnedDialog : public QDialog {
    Q_OBJECT
public:
    explicit OwnedDialog(QWidget* parent = nullptr);
    ~OwnedDialog() override;

    // The widget the dialog is opened from; its window becomes the dialog's owner.
    void setOpener(const QWidget* opener);
    // The window the dialog belongs to since its last show (null without one).
    QWidget* owner() const;
    // Whether the dialog waits for its owner, or the user, to come back before it shows.
    bool waitsForOwner() const { return m_waiting; }

    void setVisible(bool visible) override;

    // The user is not at the program until they come back to it (a window of the program
    // activated, clicked or typed into): a window that came back without them (the tray that
    // held it went away) does not count as their return.
    static void userWentAway();

    // Names the window, for the window manager, a task switcher or a screen reader, after a
    // heading of the language files followed by the program's name, in the current language
    // and again at each change of it. Without that text the window bears the program's name.
    void nameWindowAfter(const QString& section, const QString& element);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* currentOwner() const;
    void waitForOwner();
    void waitForUser();
    void showIfOwnerBack();
    void showAfterWaiting();
    void showOverOwner();
    void stopWaiting();

    void applyWindowName(int languageIndex);

    QPointer<const QWidget> m_opener;
    QPointer<QWidget> m_owner;
    // The owner's native window, watched for the click that brings the user back.
    QPointer<QWindow> m_ownerWindow;
    bool m_waiting = false;
    // The window stands on the screen, but the user is in another program.
    bool m_waitingForUser = false;
    QString m_nameSection;
    QString m_nameElement;
    QPoint m_offsetInOwner;
    // The dialogs that wait for the user to come back.
    static QList<QPointer<OwnedDialog>> waitingForUser;
};
