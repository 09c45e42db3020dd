#pragma once
#include "common/DialogFrame.h"

#include <QStringList>

// Notice at start that the user's settings cannot be kept: the per-user data folder cannot be
// made or written (the program runs, but no setting, macro or profile choice is kept for the
// next start), or the lock file beside one of the settings stores cannot be used (a folder or
// something else that is no lock stands in its place: the changes wait, and are written once it
// is removed while the program runs).
class UserFolderFail : public DialogFrame {
    Q_OBJECT
public:
    enum class Reason { Folder, StoreLock };

    // The data folder cannot be used.
    explicit UserFolderFail(QWidget* parent = nullptr);
    // Something stands where a settings lock goes: `inTheWay` holds the full path of each. The
    // notice names them (a user who started the program from a menu never sees its output),
    // wrapped at their separators, a path too long for the notice shortened in its middle.
    explicit UserFolderFail(const QStringList& inTheWay, QWidget* parent = nullptr);

public slots:
    void on_CloseButton_clicked();
    void on_NewHong_clicked();

protected:
    void applyText(const QString& element, const QString& text) override;

private:
    QString storeLockText(const QString& format) const;

    Reason m_reason = Reason::Folder;
    QStringList m_inTheWay;
};
