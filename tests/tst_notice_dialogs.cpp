// The notice, confirmation and progress dialogs on the shared dialog frame.
#include "common/MacroSetting.h"
#include "common/PostMsg.h"
#include "common/UserConfig.h"
#include "device/SharedFlags.h"
#include "dialogs/ContainReset.h"
#include "dialogs/DeleteConfirm.h"
#include "dialogs/ExeIsRun.h"
#include "dialogs/GroupMaxThree.h"
#include "dialogs/InportFail.h"
#include "dialogs/KeyNumberLimit.h"
#include "dialogs/LeftButtonOnly.h"
#include "dialogs/LessThree.h"
#include "dialogs/MakeMacro.h"
#include "dialogs/MouseOffLine.h"
#include "dialogs/Progress.h"
#include "dialogs/QuestiondialogB.h"
#include "dialogs/RePair.h"
#include "dialogs/SameMacro.h"
#include "dialogs/UpDateWarning.h"
#include "support/RunModal.h"
#include "support/TestEnv.h"
#include "support/Wait.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Written in init as Language/0-English.xml, the file the dialogs read their texts from. Each
// element is the section of one dialog. ButtonOnly has no label element, so LeftButtonOnly keeps
// the text from its form (missingElementKeepsFormText). NewVer's label text is expected by no
// case: languageChangeRereadsSection shows that UpDateWarning keeps the text its caller set.
const QByteArray English = R"(<?xml version="1.0" encoding="UTF-8"?>
<Total>
  <MouseOffLine><label>Mouse offline EN</label><Timeout>Timed out EN</Timeout><NewHong>OK EN</NewHong></MouseOffLine>
  <EXEIsRun><label>Already running EN</label><NewHong>Close EN</NewHong><label_2>Choose a macro EN</label_2></EXEIsRun>
  <InportFail><label>Unreadable EN</label><label_1>Other sensor EN</label_1><NewHong>OK EN</NewHong></InportFail>
  <ContainReset><label>Restore EN</label><OK>Yes EN</OK><Cancel>No EN</Cancel></ContainReset>
  <NewVer><NewHong>Fine EN</NewHong><label>never shown</label></NewVer>
  <ButtonOnly><Other>no label here</Other></ButtonOnly>
  <Progress><Confirm>Go on EN</Confirm><UpdateNotMove>Updating EN</UpdateNotMove><UpDateFail>Failed EN</UpDateFail><UpDateSuccess>Done EN</UpDateSuccess></Progress>
</Total>)";

// Index 5: a second language; its Progress section lacks both outcome texts.
const QByteArray Japanese = R"(<?xml version="1.0" encoding="UTF-8"?>
<Total>
  <MouseOffLine><label>JA offline</label><Timeout>JA timed out</Timeout></MouseOffLine>
  <ContainReset><label>JA restore</label></ContainReset>
  <NewVer><NewHong>JA fine</NewHong></NewVer>
  <Progress><UpdateNotMove>JA updating</UpdateNotMove></Progress>
</Total>)";

// Written as usersetting/Config.ini. skinColoursReachTheWidgets expects LabelColor as the label's
// WindowText colour (10, 20, 30) and ButtonColor as the confirm button's ButtonText colour (40,
// 50, 60).
const QByteArray Catalogue = "[Option]\nLabelColor=10,20,30\nButtonColor=40,50,60\n";

using Factory = std::function<QDialog*()>;
// Lets a data row name a dialog type without building it. The dialog is only built when the test
// body calls the factory, after init has written the language, configuration and picture files.
template <typename T>
Factory make()
{
    // Each call returns a new heap dialog with no parent; the caller owns it, as the unique_ptr in
    // the test bodies does.
    return [] { return new T; };
}

// Runs `dialog` modally; `action` runs once it is shown and active. Returns whether the dialog
// was still open right after the action (it is then closed with Escape).
bool runWith(QDialog& dialog, const std::function<void()>& action)
{
    // The closer sends Escape only when the action has left the dialog open, so the test never
    // stays blocked in the dialog's modal loop.
    return runModal(dialog, action, [](QDialog& open) { QTest::keyClick(&open, Qt::Key_Escape); });
}

// Every dialog of the family is expected to have a QLabel named "label"; geometryOfEveryDialog
// checks this with its rows.
QString labelText(QWidget* dialog)
{
    return dialog->findChild<QLabel*>("label")->text();
}

// Returns null when the dialog has no tool button of that name; callers pass only the names listed
// in the rows of frameAndButtons.
QToolButton* buttonOf(QWidget* dialog, const char* name)
{
    return dialog->findChild<QToolButton*>(name);
}
}  // namespace

// Object name -> geometry inside the dialog.
using Geometry = QMap<QString, QRect>;

// Registers the two types so QTest data columns can hold them.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(Geometry)

class NoticeDialogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    // Each case gets a fresh program folder, so files a case removes or changes
    // (missingElementKeepsFormText deletes the English file) never reach the next case.
    void init()
    {
        env.reset(new TestEnv);
        env->writeProgramFile("Language/0-English.xml", English);
        env->writeProgramFile("Language/5-Japanese.xml", Japanese);
        env->writeProgramFile("usersetting/Config.ini", Catalogue);
        // The six 8x8 dark grey PNGs give the dialogs' style sheets real files to load;
        // skinColoursReachTheWidgets looks for the full path of Confirm.png.
        const QString pictures = env->programDir() + "/Picture/WarningDialog/";
        QDir().mkpath(pictures);
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::darkGray);
        for (const char* name : {"BackGround", "Close", "CloseHover", "CloseClick", "Confirm", "ConfirmClick"})
            QVERIFY(image.save(pictures + name + ".png"));
        // Reloaded after the files are written, so both settings objects read this case's files
        // and not a state kept from an earlier case.
        UserConfig::reload();
        MacroSetting::reload();
        // The dialogs read these shared flags when they are built, and earlier cases set them
        // (offlineNoticeText, progressHeldWhileManualUpdate), so each case starts from 0.
        OfflineTextIndex = 0;
        ImportResult = 0;
        ManualUpdateActive = 0;
    }
    void cleanup() { env.reset(); }

    // Three button layouts occur: a confirm button plus close, close only, and OK and Cancel plus
    // close. Each row names the frame widget the dialog must contain.
    void frameAndButtons_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("buttons");
        const QStringList confirm{"CloseButton", "NewHong"};
        const QStringList closeOnly{"CloseButton"};
        const QStringList twoButtons{"CloseButton", "OK", "Cancel"};
        QTest::newRow("MouseOffLine") << make<MouseOffLine>() << "MouseOffLineA" << confirm;
        QTest::newRow("ExeIsRun") << make<ExeIsRun>() << "DeleteConfirmA" << confirm;
        QTest::newRow("InportFail") << make<InportFail>() << "InportFailA" << confirm;
        QTest::newRow("QuestiondialogB") << make<QuestiondialogB>() << "QuestionB" << closeOnly;
        QTest::newRow("ContainReset") << make<ContainReset>() << "ContainResetA" << twoButtons;
        QTest::newRow("RePair") << make<RePair>() << "RePairA" << twoButtons;
        QTest::newRow("DeleteConfirm") << make<DeleteConfirm>() << "DeleteConfirmA" << confirm;
        QTest::newRow("UpDateWarning") << make<UpDateWarning>() << "WarningFrame" << confirm;
        QTest::newRow("LeftButtonOnly") << make<LeftButtonOnly>() << "ButtonOnly" << closeOnly;
        QTest::newRow("MakeMacro") << make<MakeMacro>() << "MakeMacroA" << confirm;
        QTest::newRow("SameMacro") << make<SameMacro>() << "SameMacroA" << confirm;
        QTest::newRow("GroupMaxThree") << make<GroupMaxThree>() << "MaxThree" << confirm;
        QTest::newRow("KeyNumberLimit") << make<KeyNumberLimit>() << "LimitA" << confirm;
        QTest::newRow("LessThree") << make<LessThree>() << "LessThreeframe" << confirm;
        QTest::newRow("Progress") << make<Progress>() << "AddDelayTimeA" << confirm;
    }
    void frameAndButtons()
    {
        QFETCH(Factory, factory);
        QFETCH(QString, frame);
        QFETCH(QStringList, buttons);
        // Built without a parent, so the dialog is a window of its own and the unique_ptr frees
        // it.
        std::unique_ptr<QDialog> dialog(factory());
        QCOMPARE(dialog->size(), QSize(300, 140));
        QVERIFY(dialog->findChild<QFrame*>(frame));
        QStringList found;
        for (QToolButton* button : dialog->findChildren<QToolButton*>())
            found << button->objectName();
        // Both lists are sorted, so only the set of button names counts, not the order in which
        // the buttons were created.
        found.sort();
        buttons.sort();
        QCOMPARE(found, buttons);
#ifdef Q_OS_WIN
        // The flags are compared as an integer with the Qt::Window bit removed, because that bit
        // depends on the dialog having no parent and not on what the dialog sets.
        QCOMPARE(int(dialog->windowFlags()) & ~int(Qt::Window), 0x6C12);  // a parentless widget is a window
#else
        QCOMPARE(dialog->windowFlags(), Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                                            | Qt::WindowMinimizeButtonHint);
#endif
        // Escape closes every dialog of the family.
        runWith(*dialog, [] {});
        // Holds only if Escape closes the dialog: runWith's action does nothing and leaves the
        // closing to Escape.
        QVERIFY(!dialog->isVisible());
    }

    // Each row maps object names to exact geometries and gives the label's point size. LessThree
    // is the only row at 8 points, and MouseOffLine the only one with its close button at y 3 and
    // its confirm button at y 100.
    void geometryOfEveryDialog_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<Geometry>("widgets");
        QTest::addColumn<int>("labelPoints");
        const QRect close(275, 5, 20, 20);
        const QRect confirm(100, 110, 90, 24);
        // A one-entry map: the frame fills the whole 300x140 dialog from its origin.
        auto frame = [](const char* name) { return Geometry{{name, QRect(0, 0, 300, 140)}}; };
        // The map is copied and the widgets of the row are inserted into it; insert replaces an
        // existing key, so a widget named in `more` wins.
        auto with = [](Geometry g, const Geometry& more) {
            for (auto it = more.begin(); it != more.end(); ++it)
                g.insert(it.key(), it.value());
            return g;
        };
        QTest::newRow("MouseOffLine")
            << make<MouseOffLine>()
            << with(frame("MouseOffLineA"), {{"CloseButton", QRect(275, 3, 20, 20)},
                                              {"label", QRect(0, 20, 301, 71)},
                                              {"NewHong", QRect(100, 100, 90, 24)}})
            << 11;
        QTest::newRow("ExeIsRun") << make<ExeIsRun>()
                                  << with(frame("DeleteConfirmA"),
                                          {{"CloseButton", close}, {"label", QRect(0, 30, 301, 71)}, {"NewHong", confirm}})
                                  << 11;
        QTest::newRow("InportFail") << make<InportFail>()
                                    << with(frame("InportFailA"),
                                            {{"CloseButton", close}, {"label", QRect(0, 30, 301, 71)}, {"NewHong", confirm}})
                                    << 11;
        QTest::newRow("QuestiondialogB")
            << make<QuestiondialogB>()
            << with(frame("QuestionB"), {{"CloseButton", close}, {"label", QRect(0, 30, 301, 60)}}) << 11;
        QTest::newRow("ContainReset") << make<ContainReset>()
                                      << with(frame("ContainResetA"), {{"CloseButton", close},
                                                                       {"label", QRect(10, 30, 281, 71)},
                                                                       {"OK", QRect(40, 110, 90, 24)},
                                                                       {"Cancel", QRect(170, 110, 90, 24)}})
                                      << 11;
        QTest::newRow("RePair") << make<RePair>()
                                << with(frame("RePairA"), {{"CloseButton", close},
                                                           {"label", QRect(0, 30, 301, 71)},
                                                           {"OK", QRect(40, 110, 90, 24)},
                                                           {"Cancel", QRect(180, 110, 90, 24)}})
                                << 11;
        QTest::newRow("DeleteConfirm") << make<DeleteConfirm>()
                                       << with(frame("DeleteConfirmA"),
                                               {{"CloseButton", close}, {"label", QRect(5, 30, 291, 71)}, {"NewHong", confirm}})
                                       << 11;
        QTest::newRow("UpDateWarning") << make<UpDateWarning>()
                                       << with(frame("WarningFrame"),
                                               {{"CloseButton", close}, {"label", QRect(5, 30, 291, 71)}, {"NewHong", confirm}})
                                       << 11;
        QTest::newRow("LeftButtonOnly")
            << make<LeftButtonOnly>()
            << with(frame("ButtonOnly"), {{"CloseButton", close}, {"label", QRect(0, 19, 301, 91)}}) << 11;
        QTest::newRow("MakeMacro") << make<MakeMacro>()
                                   << with(frame("MakeMacroA"),
                                           {{"CloseButton", close}, {"label", QRect(6, 29, 291, 71)}, {"NewHong", confirm}})
                                   << 11;
        QTest::newRow("SameMacro") << make<SameMacro>()
                                   << with(frame("SameMacroA"),
                                           {{"CloseButton", close}, {"label", QRect(0, 30, 301, 71)}, {"NewHong", confirm}})
                                   << 11;
        QTest::newRow("GroupMaxThree") << make<GroupMaxThree>()
                                       << with(frame("MaxThree"), {{"CloseButton", close},
                                                                   {"label", QRect(0, 30, 301, 71)},
                                                                   {"NewHong", QRect(105, 110, 90, 24)}})
                                       << 11;
        QTest::newRow("KeyNumberLimit") << make<KeyNumberLimit>()
                                        << with(frame("LimitA"),
                                                {{"CloseButton", close}, {"label", QRect(0, 30, 301, 71)}, {"NewHong", confirm}})
                                        << 11;
        QTest::newRow("LessThree") << make<LessThree>()
                                   << with(frame("LessThreeframe"),
                                           {{"CloseButton", close}, {"label", QRect(12, 30, 281, 81)}, {"NewHong", confirm}})
                                   << 8;
        QTest::newRow("Progress") << make<Progress>()
                                  << with(frame("AddDelayTimeA"), {{"CloseButton", close},
                                                                   {"label", QRect(10, 15, 281, 51)},
                                                                   {"NewHong", QRect(110, 110, 90, 24)},
                                                                   {"progressBar_2", QRect(30, 70, 241, 26)}})
                                  << 11;
    }
    // The fixed size is checked as minimum equal to maximum equal to 300x140. Every widget in the
    // row must be found by name and have exactly the listed geometry.
    void geometryOfEveryDialog()
    {
        QFETCH(Factory, factory);
        QFETCH(Geometry, widgets);
        QFETCH(int, labelPoints);
        std::unique_ptr<QDialog> dialog(factory());
        QCOMPARE(dialog->size(), QSize(300, 140));
        QCOMPARE(dialog->minimumSize(), QSize(300, 140));
        QCOMPARE(dialog->maximumSize(), QSize(300, 140));
        for (auto it = widgets.begin(); it != widgets.end(); ++it) {
            QWidget* widget = dialog->findChild<QWidget*>(it.key());
            QVERIFY2(widget, qPrintable(it.key()));
            QVERIFY2(widget->geometry() == it.value(), qPrintable(it.key()));
        }
        QLabel* label = dialog->findChild<QLabel*>("label");
        // The font family must match this exact string.
        QCOMPARE(label->font().family(), QString::fromUtf8("微软雅黑"));
        QCOMPARE(label->font().pointSize(), labelPoints);
        QVERIFY(label->wordWrap());
        // The form's geometry stays, but a wrapped line keeps clear of the dialog's sides.
        const QRect textArea(label->mapTo(dialog.get(), label->contentsRect().topLeft()), label->contentsRect().size());
        QVERIFY2(textArea.left() >= 12 && textArea.right() <= dialog->width() - 13,
                 qPrintable(QStringLiteral("text from x %1 to %2").arg(textArea.left()).arg(textArea.right())));
        QToolButton* close = buttonOf(dialog.get(), "CloseButton");
        // The close button shows an icon and no text, with a 30x30 icon size while the button is
        // only 20x20.
        QCOMPARE(close->iconSize(), QSize(30, 30));
        QCOMPARE(close->text(), QString());
        // Every other tool button is a text button at 11 points with autoRaise set.
        for (QToolButton* button : dialog->findChildren<QToolButton*>()) {
            if (button == close)
                continue;
            QCOMPARE(button->font().pointSize(), 11);
            QVERIFY(button->autoRaise());
        }
    }

    // addRow formats the row names, for example "RePair Cancel". DeleteConfirm has no Cancel
    // button, so it gets only three rows.
    void buttonsSetAccepted_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("accepted");
        for (const char* name : {"ContainReset", "RePair"}) {
            QTest::addRow("%s OK", name) << name << "OK" << true;
            QTest::addRow("%s Cancel", name) << name << "Cancel" << false;
            QTest::addRow("%s close", name) << name << "CloseButton" << false;
            QTest::addRow("%s Escape", name) << name << "Escape" << false;
        }
        QTest::newRow("DeleteConfirm NewHong") << "DeleteConfirm" << "NewHong" << true;
        QTest::newRow("DeleteConfirm close") << "DeleteConfirm" << "CloseButton" << false;
        QTest::newRow("DeleteConfirm Escape") << "DeleteConfirm" << "Escape" << false;
    }
    void buttonsSetAccepted()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, press);
        QFETCH(bool, accepted);
        // All three dialogs are built but only `target` is run; Accepted is read back from the one
        // chosen by the same name.
        ContainReset reset;
        RePair repair;
        DeleteConfirm remove;
        QDialog* target = dialog == "ContainReset" ? static_cast<QDialog*>(&reset)
                          : dialog == "RePair"     ? static_cast<QDialog*>(&repair)
                                                   : static_cast<QDialog*>(&remove);
        // A button's answer wins over an earlier one: start from the opposite value.
        reset.Accepted = repair.Accepted = remove.Accepted = !accepted && press != "Escape";
        const bool open = runWith(*target, [&] {
            if (press == "Escape")
                QTest::keyClick(target, Qt::Key_Escape);
            else
                buttonOf(target, press.toLatin1())->click();
        });
        // Every press, whether a button or Escape, must close the dialog; the closer in runWith
        // must not be needed.
        QVERIFY(!open);
        const bool result = dialog == "ContainReset" ? reset.Accepted : dialog == "RePair" ? repair.Accepted : remove.Accepted;
        QCOMPARE(result, accepted);
    }

    // Return closes only ContainReset, UpDateWarning and LessThree. The other rows must stay open
    // and are then closed by runWith's Escape.
    void returnConfirmsOnlyWhereWanted_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<bool>("closes");
        QTest::newRow("ContainReset") << make<ContainReset>() << true;
        // Changes the language after the dialog is built, to check that Return still confirms once
        // the texts have been read again.
        QTest::newRow("ContainReset after a language change") << Factory([] {
            auto* reset = new ContainReset;
            PostMsg::instance()->SendChangeLanguage(0);
            return reset;
        }) << true;
        QTest::newRow("UpDateWarning") << make<UpDateWarning>() << true;
        QTest::newRow("LessThree") << make<LessThree>() << true;
        QTest::newRow("RePair") << make<RePair>() << false;
        QTest::newRow("DeleteConfirm") << make<DeleteConfirm>() << false;
        QTest::newRow("MakeMacro") << make<MakeMacro>() << false;
        QTest::newRow("ExeIsRun") << make<ExeIsRun>() << false;
    }
    void returnConfirmsOnlyWhereWanted()
    {
        QFETCH(Factory, factory);
        QFETCH(bool, closes);
        std::unique_ptr<QDialog> dialog(factory());
        const bool open = runWith(*dialog, [&] {
            QTest::keyClick(dialog.get(), Qt::Key_Return);
            // A shortcut clicks its button with a short animation.
            QVERIFY(shortcutClicksDone(dialog.get()));
        });
        QCOMPARE(!open, closes);
        // ContainReset's Return also counts as its OK, while RePair's Return must leave it not
        // accepted.
        if (auto* reset = qobject_cast<ContainReset*>(dialog.get()))
            QVERIFY(reset->Accepted);
        if (auto* repair = qobject_cast<RePair*>(dialog.get()))
            QVERIFY(!repair->Accepted);
    }

    // OfflineTextIndex 0 picks the section's label, 1 picks Timeout, and any other value leaves
    // the label's text as the form has it.
    void offlineNoticeText_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("normal") << 0 << "Mouse offline EN";
        QTest::newRow("time-out") << 1 << "Timed out EN";
        QTest::newRow("other value keeps the form text") << 2 << "   The mouse is offline. Please move first";
    }
    void offlineNoticeText()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        // Set before the notice is built, because the notice picks its text when it is
        // constructed.
        OfflineTextIndex = which;
        MouseOffLine notice;
        QCOMPARE(labelText(&notice), text);
        QCOMPARE(buttonOf(&notice, "NewHong")->text(), QStringLiteral("OK EN"));
    }

    void offlineNoticeKeepsItsTextChoiceOnLanguageChange_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("normal") << 0 << "Mouse offline EN" << "JA offline";
        QTest::newRow("time-out") << 1 << "Timed out EN" << "JA timed out";
    }
    // The text choice made at construction must last through a language change: the time-out
    // notice shows the Japanese time-out text, not the Japanese label.
    void offlineNoticeKeepsItsTextChoiceOnLanguageChange()
    {
        QFETCH(int, which);
        QFETCH(QString, before);
        QFETCH(QString, after);
        OfflineTextIndex = which;
        MouseOffLine notice;
        QString shown;
        QString shownAfter;
        // The change is sent while the notice is open; the result of runWith is not needed,
        // because Escape closes the notice afterwards.
        runWith(notice, [&] {
            shown = labelText(&notice);
            PostMsg::instance()->SendChangeLanguage(5);
            shownAfter = labelText(&notice);
        });
        QCOMPARE(shown, before);
        QCOMPARE(shownAfter, after);
    }

    // ImportResult 1 picks label, 2 picks label_1, and any other value, 0 here, keeps the form
    // text.
    void importFailureText_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("unreadable") << 1 << "Unreadable EN";
        QTest::newRow("other sensor") << 2 << "Other sensor EN";
        QTest::newRow("other value keeps the form text") << 0 << "Config does not match the device";
    }
    void importFailureText()
    {
        QFETCH(int, result);
        QFETCH(QString, text);
        ImportResult = result;
        InportFail notice;
        QCOMPARE(labelText(&notice), text);
    }

    // The notice can switch its label to other texts after it is built. One whose element the file
    // lacks gives an empty label, while an element missing at construction keeps the form text
    // (missingElementKeepsFormText).
    void runningNoticeStoredTexts()
    {
        ExeIsRun notice;
        QCOMPARE(labelText(&notice), QStringLiteral("Already running EN"));
        notice.SetLabel2Text();
        QCOMPARE(labelText(&notice), QStringLiteral("Choose a macro EN"));
        notice.SetPleaseStopText();  // not in the file
        QCOMPARE(labelText(&notice), QString());
    }

    void missingElementKeepsFormText()
    {
        LeftButtonOnly notice;
        QCOMPARE(labelText(&notice), QStringLiteral("Left button must be retained"));
        // No language file at all: every form text stays.
        QFile::remove(env->programDir() + "/Language/0-English.xml");
        ContainReset reset;
        QCOMPARE(labelText(&reset), QStringLiteral(" Is need to restore the default settings"));
        QCOMPARE(buttonOf(&reset, "Cancel")->text(), QString::fromUtf8("取消"));
    }

    // A caller's text stays until the language changes. Then ContainReset takes the new section's
    // label, while UpDateWarning keeps the caller's label and takes only its button text. OK keeps
    // "Yes EN" because the Japanese file has no OK element.
    void languageChangeRereadsSection()
    {
        ContainReset reset;
        UpDateWarning warning;
        QCOMPARE(buttonOf(&reset, "OK")->text(), QStringLiteral("Yes EN"));
        reset.setText("caller's text");
        warning.SetText("caller's warning");
        QCOMPARE(labelText(&reset), QStringLiteral("caller's text"));
        PostMsg::instance()->SendChangeLanguage(5);
        QCOMPARE(labelText(&reset), QStringLiteral("JA restore"));
        // Texts the new language lacks keep the previous language's.
        QCOMPARE(buttonOf(&reset, "OK")->text(), QStringLiteral("Yes EN"));
        QCOMPARE(labelText(&warning), QStringLiteral("caller's warning"));
        QCOMPARE(buttonOf(&warning, "NewHong")->text(), QStringLiteral("JA fine"));
    }

    void keptWarningShowsEachNewText()
    {
        // The settings page keeps one warning and shows it without a nested event loop.
        UpDateWarning warning;
        // Each round uses show, not exec, on the same object, so SetText has to change the label
        // of a dialog that is already built, and the confirm click has to hide the dialog without
        // a modal loop ending.
        for (const QString& text : {QStringLiteral("first warning"), QStringLiteral("second warning")}) {
            warning.SetText(text);
            warning.setModal(true);
            warning.show();
            QVERIFY(QTest::qWaitForWindowExposed(&warning));
            QCOMPARE(labelText(&warning), text);
            buttonOf(&warning, "NewHong")->click();
            QVERIFY(!warning.isVisible());
        }
    }

    void startsInStoredLanguage()
    {
        // The value "5" under section Language, key Language makes the dialog load 5-Japanese.xml
        // when it is built.
        MacroSetting::instance()->setValue("Language", "Language", "5");
        ContainReset reset;
        QCOMPARE(labelText(&reset), QStringLiteral("JA restore"));
    }

    void skinColoursReachTheWidgets()
    {
        MakeMacro notice;
        // Polishing applies the style sheet, so the palette colours read below are the ones from
        // Config.ini and not the defaults.
        notice.ensurePolished();
        QLabel* label = notice.findChild<QLabel*>("label");
        label->ensurePolished();
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(10, 20, 30));
        QToolButton* confirm = buttonOf(&notice, "NewHong");
        confirm->ensurePolished();
        QCOMPARE(confirm->palette().color(QPalette::ButtonText), QColor(40, 50, 60));
        QVERIFY(confirm->styleSheet().contains(env->programDir() + "/Picture/WarningDialog/Confirm.png"));
    }

    // The second notice runs nested inside the first one's exec, started by a zero timer. A single
    // SendCloseOffOnline sent from inside the inner loop must end both loops, inner first.
    void twoOfflineNoticesCloseTogether()
    {
        MouseOffLine first;
        MouseOffLine second;
        bool firstReturned = false;
        bool secondReturned = false;
        QTimer::singleShot(0, &first, [&] {
            QTimer::singleShot(0, &second, [&] { PostMsg::instance()->SendCloseOffOnline(); });
            second.exec();
            secondReturned = true;
        });
        // If the signal fails to close the notices, the 5 s timer ends both loops so the test
        // cannot hang; isActive shows it did not have to fire.
        QTimer failSafe;
        failSafe.setSingleShot(true);
        connect(&failSafe, &QTimer::timeout, [&] { first.done(0); second.done(0); });
        failSafe.start(5000);
        first.exec();
        firstReturned = true;
        QVERIFY(failSafe.isActive());
        QVERIFY(firstReturned && secondReturned);
        QVERIFY(!first.isVisible() && !second.isVisible());
        // With no notice open the signal does nothing.
        PostMsg::instance()->SendCloseOffOnline();
    }

    // Through these calls the second SendProgress argument acts as a state: 3 starts a run and
    // hides the confirm button, 0 sets the figure, and 1 shows the failure text and brings the
    // button back.
    void progressRunAndFailure()
    {
        Progress progress;
        auto* bar = progress.findChild<QProgressBar*>("progressBar_2");
        QToolButton* confirm = buttonOf(&progress, "NewHong");
        QCOMPARE(labelText(&progress), QStringLiteral("Updating EN: 0%"));
        QCOMPARE(confirm->text(), QStringLiteral("Go on EN"));
        progress.show();
        PostMsg::instance()->SendProgress(0, 3);
        QVERIFY(confirm->isHidden());
        PostMsg::instance()->SendProgress(37, 0);
        QCOMPARE(labelText(&progress), QStringLiteral("Updating EN: 37%"));
        QCOMPARE(bar->value(), 37);
        PostMsg::instance()->SendProgress(0, 1);
        QCOMPARE(labelText(&progress), QStringLiteral("Failed EN"));
        // On failure the bar stays at 37 while the label changes to the failure text.
        QCOMPARE(bar->value(), 37);  // how far it came, not 0 %
        QVERIFY(!confirm->isHidden());

        bool openWhenSent = false;
        QSignalSpy cont(PostMsg::instance(), &PostMsg::SigContinue);
        // Records whether the dialog was still visible when page 0 was asked for: after a failure,
        // confirm asks for the choice page before it hides the dialog, and never emits
        // SigContinue.
        auto link = connect(PostMsg::instance(), &PostMsg::SigChangeMainDialog, this,
                            [&](int index) { openWhenSent = progress.isVisible() && index == 0; });
        confirm->click();
        disconnect(link);
        QVERIFY(openWhenSent);
        QVERIFY(!progress.isVisible());
        QCOMPARE(cont.count(), 0);
    }

    // Here state 2 is a success: the bar goes to 100 whatever the figure sent (64), and the label
    // shows the success text.
    void progressSuccessContinues()
    {
        Progress progress;
        auto* bar = progress.findChild<QProgressBar*>("progressBar_2");
        progress.show();
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        PostMsg::instance()->SendProgress(0, 3);
        PostMsg::instance()->SendProgress(64, 2);
        QCOMPARE(labelText(&progress), QStringLiteral("Done EN"));
        QCOMPARE(bar->value(), 100);

        bool closedAndResetWhenSent = false;
        QSignalSpy back(PostMsg::instance(), &PostMsg::SigChangeMainDialog);
        // Records the dialog's state at the moment SigContinue arrives. By then the dialog must
        // already be hidden, with the bar and text back at 0%, so the next run starts clean.
        auto link = connect(PostMsg::instance(), &PostMsg::SigContinue, this, [&](int index) {
            closedAndResetWhenSent = !progress.isVisible() && bar->value() == 0 && index == 0 &&
                                     labelText(&progress) == QStringLiteral("Updating EN: 0%");
        });
        // Return clicks the confirm button once an outcome is shown.
        progress.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&progress));
        QTest::keyClick(&progress, Qt::Key_Return);
        // QTRY because the shortcut's click is animated and ends later than keyClick returns.
        QTRY_VERIFY(closedAndResetWhenSent);
        disconnect(link);
        QCOMPARE(back.count(), 0);

        // The next upgrade: until an outcome shows, Return does nothing.
        QSignalSpy cont(PostMsg::instance(), &PostMsg::SigContinue);
        progress.show();
        PostMsg::instance()->SendProgress(0, 3);
        progress.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&progress));
        QTest::keyClick(&progress, Qt::Key_Return);
        QVERIFY(shortcutClicksDone(&progress));
        QVERIFY(progress.isVisible());
        QCOMPARE(cont.count(), 0);
    }

    // The success and failure texts are both empty here, so the label cannot tell the outcomes
    // apart; the confirm click must still emit SigContinue once and no page change.
    void progressSuccessWithoutOutcomeTexts()
    {
        // Both outcome texts missing: a success must still go on, not be taken for a failure.
        MacroSetting::instance()->setValue("Language", "Language", "5");
        Progress progress;
        QCOMPARE(progress.FailText, QString());
        QCOMPARE(progress.SuccessText, QString());
        QCOMPARE(labelText(&progress), QStringLiteral("JA updating: 0%"));
        progress.show();
        PostMsg::instance()->SendProgress(0, 3);
        PostMsg::instance()->SendProgress(0, 2);
        QSignalSpy cont(PostMsg::instance(), &PostMsg::SigContinue);
        QSignalSpy back(PostMsg::instance(), &PostMsg::SigChangeMainDialog);
        buttonOf(&progress, "NewHong")->click();
        QCOMPARE(cont.count(), 1);
        QCOMPARE(back.count(), 0);
    }

    // While ManualUpdateActive is set, SendCloseProgress, the close button and Escape all leave
    // the dialog open. Only confirm after a success hides it, emitting SigContinue once.
    void progressHeldWhileManualUpdate()
    {
        Progress progress;
        progress.show();
        PostMsg::instance()->SendProgress(50, 0);
        ManualUpdateActive = 1;
        PostMsg::instance()->SendCloseProgress();
        buttonOf(&progress, "CloseButton")->click();
        QVERIFY(progress.isVisible());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&progress, &escape);
        QVERIFY(progress.isVisible());
        PostMsg::instance()->SendProgress(0, 2);
        QSignalSpy cont(PostMsg::instance(), &PostMsg::SigContinue);
        buttonOf(&progress, "NewHong")->click();
        QVERIFY(!progress.isVisible());
        QCOMPARE(cont.count(), 1);

        // With the flag cleared, SendCloseProgress hides the dialog and resets both bar and text
        // to 0%.
        ManualUpdateActive = 0;
        progress.show();
        PostMsg::instance()->SendProgress(30, 0);
        PostMsg::instance()->SendCloseProgress();
        QVERIFY(!progress.isVisible());
        QCOMPARE(progress.findChild<QProgressBar*>("progressBar_2")->value(), 0);
        QCOMPARE(labelText(&progress), QStringLiteral("Updating EN: 0%"));
    }

    // Whatever brought the dialog to where it is, its text names the figure its bar shows.
    void progressTextShowsTheBarsFigure()
    {
        Progress progress;
        auto* bar = progress.findChild<QProgressBar*>("progressBar_2");
        // The last word after a space, for example "37%" from "Updating EN: 37%", compared with
        // the bar's value written the same way.
        const auto figureShown = [&] { return labelText(&progress).section(QLatin1Char(' '), -1); };
        const auto barsFigure = [&] { return QString::number(bar->value()) + QLatin1Char('%'); };
        QCOMPARE(figureShown(), barsFigure());  // as built

        progress.show();
        PostMsg::instance()->SendProgress(0, 3);
        PostMsg::instance()->SendProgress(37, 0);
        QCOMPARE(figureShown(), barsFigure());
        // A language change halfway keeps the figure.
        PostMsg::instance()->SendChangeLanguage(5);
        QCOMPARE(labelText(&progress), QStringLiteral("JA updating: 37%"));
        QCOMPARE(bar->value(), 37);

        // The next update after a failure starts at 0 in text and bar, not on the failure's text.
        PostMsg::instance()->SendProgress(0, 1);
        buttonOf(&progress, "NewHong")->click();
        progress.show();
        PostMsg::instance()->SendProgress(0, 3);
        QCOMPARE(labelText(&progress), QStringLiteral("JA updating: 0%"));
        QCOMPARE(bar->value(), 0);
    }

    // The dialog was never shown: a language change and then a figure must still give the Japanese
    // prefix with that figure.
    void progressLanguageChangeWhileHidden()
    {
        Progress progress;
        PostMsg::instance()->SendChangeLanguage(5);
        PostMsg::instance()->SendProgress(10, 0);
        QCOMPARE(labelText(&progress), QStringLiteral("JA updating: 10%"));
    }

    // The button row's divider is drawn only where there is a button row, just above it.
    void dividerOnlyAboveAButtonRow()
    {
        // A second TestEnv, built inside the case on top of the one from init.
        TestEnv env;
        LeftButtonOnly noButtons;
        QVERIFY(!noButtons.findChild<QFrame*>(QStringLiteral("ButtonDivider")));
        ContainReset twoButtons;
        auto* divider = twoButtons.findChild<QFrame*>(QStringLiteral("ButtonDivider"));
        QVERIFY(divider);
        // The divider's bottom edge must lie above the top of the OK button, at y 110 in the
        // geometry rows.
        QVERIFY(divider->geometry().bottom() < twoButtons.findChild<QToolButton*>(QStringLiteral("OK"))->y());
    }
};

// Builds the application and runs each private slot, each data row separately, between init and
// cleanup; the moc include is needed for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(NoticeDialogsTest)
#include "tst_notice_dialogs.moc"
