#pragma once
#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>

class QWindow;

// Base of the program's own dialogs: a window that belongs to the window it was opened from.
// That window is the dialog's transient parent, which under X11 lets the window manager keep
// the dialog above it (and not above other programs), minimise and restore the two together and
// give the dialog the keyboard on a click; on Windows it is the dialog's owner window.
//
// The window it belongs to is decided at each show: the topmost modal dialog when one runs (a
// dialog opened over another belongs to it), else the window of the opener that
// placeCentred() or setOpener() named, else the active window. While that window is hidden (in
// the tray) or minimised, or shown but not yet mapped by the window manager, the dialog waits
// and shows once the window is on the screen, not alone on the desktop; exec() keeps running
// meanwhile and a close ends it as usual. A dialog opened over a dialog that waits waits with
// it and shows after it, over it. A dialog placed over its window stands where it was placed,
// counted from where the window really is at the show (which Qt may learn only later, right
// after the window manager placed the window).
//
// A dialog that comes while the user is elsewhere (common/UserPresence.h: another program took
// the keyboard, or the window came back without them; a load after a wake, a notice) waits in
// the same way until the user comes back, and the dialog shows once a window of the program is
// active again or is clicked or typed into; that click or key only brings the dialog and
// reaches no control. Every dialog that waits for the user, or for a window in the tray or
// minimised, marks the program's window as asking for attention (common/AttentionMark.h) until
// the user is back. Nothing is mapped meanwhile, so no window manager, whatever its rule for new
// windows, can hand it the keyboard or raise it over the program in use. What the dialog stands
// for goes on as it waits; closed meanwhile, it never shows. Once the quit has begun none shows
// (common/QuitGate.h).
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
    enum class Wait { Nothing, ForWindow, ForUser };

    QWidget* currentOwner() const;
    QWidget* openerWindow() const;
    QWidget* placedOver() const;
    Wait waitNeeded(QWidget* owner);
    void waitForOwner(Wait wait);
    void waitForUser();
    void askForAttention();
    void watchOwnerWindow();
    void showIfOwnerBack();
    void showAfterWaiting();
    void showOverOwner();
    // What waited for the user takes the keyboard as it shows.
    void takeKeyboard();
    void stopWaiting();

    void applyWindowName(int languageIndex);

    QPointer<const QWidget> m_opener;
    QPointer<QWidget> m_owner;
    // The owner's native window, watched for its mapping and for the click or key that brings
    // the user back.
    QPointer<QWindow> m_ownerWindow;
    QList<QMetaObject::Connection> m_waitConnections;
    bool m_waiting = false;
    // Asked to show once the quit had begun: it never shows, and its run ends (common/QuitGate.h).
    bool m_refused = false;
    // The dialog's modal run, for the quit's watcher (common/HeldSteps.h); -1 for none.
    int m_heldStep = -1;
    // The window stands on the screen, but the user is elsewhere.
    bool m_waitingForUser = false;
    QString m_nameSection;
    QString m_nameElement;
    // Where the dialog stood over the window it was placed over when it began to wait.
    std::optional<QPoint> m_offsetInOwner;
    // The dialogs that wait for the user to come back.
    static QList<QPointer<OwnedDialog>> waitingForUser;
};
