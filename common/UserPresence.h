#pragma once
#include <QObject>

// Whether the user is at the program or went elsewhere, for what comes unasked
// (common/OwnedDialog.h). The user counts as elsewhere only once they went there: another
// program took the keyboard from this one after they had been here, a window manager gave it to
// no X window (under XWayland a Wayland program has it), or the program was told so (wentAway:
// the window came back when the tray that held it went, until their own click). Where no window manager runs, the
// program's windows having no keyboard is not enough: the keyboard falls back to the root
// window when a dialog closes, and the user goes on typing into the window under the pointer.
// Where no X server can be asked (Qt's Wayland plugin), the program's loss of the keyboard, as
// Qt tells it, is what counts. Until a window of the program has been active, clicked or typed into, the user is
// taken to be here: they have just started it. They are back once a window of the program is
// active, or clicked or typed into. GUI thread only.
class UserPresence : public QObject {
    Q_OBJECT
public:
    // The one watch, made with the application (null without a QGuiApplication).
    static UserPresence* instance();

    bool away();
    void wentAway();
    // Away until the user's own click into a window of the program (or cameBackByTheirHand()):
    // a window the manager gave the keyboard or activated without them does not bring them
    // back, nor do keys it was given meanwhile (meant for the program the user is in).
    void wentAwayUntilTheirClick();
    // The user came back by a hand of theirs the program saw elsewhere (a click on its tray icon,
    // a restore they made).
    void cameBackByTheirHand();
    // What waited for their click is gone (the window closed): their other ways back count again.
    void clickNoLongerAwaited() { m_clickOnly = false; }

signals:
    // The user is back at the program after being away.
    void cameBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit UserPresence(QObject* parent);
    void applicationStateChanged(Qt::ApplicationState state);
    // Whether another program took the keyboard since the user was last here.
    bool keyboardTaken() const;
    void back();
    void setAway(bool away);

    bool m_seen = false;
    // Only their click brings them back (wentAwayUntilTheirClick()).
    bool m_clickOnly = false;
    bool m_away = false;
    bool m_active = false;
    // The other program's window that had the keyboard when the user came back without it (no
    // window manager hands it over on a click): that it still has it does not take them away.
    unsigned long m_keyboardAtReturn = 0;
};
