// The six shipped language files: each parses, has the root every window expects, and holds
// every text that English holds, translated.
#include <QFile>
#include <QMap>
#include <QtTest>
#include <QXmlStreamReader>

namespace {

using Sections = QMap<QString, QMap<QString, QString>>;  // section -> element -> text

// Returns the file names in a fixed order with English first: initTestCase parses first() as the
// reference, and everyLanguageMatchesEnglish_data takes mid(1) as the files to compare against it.
const QStringList& languageFiles()
{
    // A function-local static, built on the first call; every caller gets a reference to the same
    // list.
    static const QStringList files{QStringLiteral("0-English.xml"), QStringLiteral("1-Ukrainian.xml"),
        QStringLiteral("2-POLSKI.xml"), QStringLiteral("3-Korea.xml"), QStringLiteral("4-Russia.xml"),
        QStringLiteral("5-Japanese.xml")};
    return files;
}

QString stagedPath(const QString& file)
{
    // The macro is joined to the literal at compile time, so it must expand to a string literal;
    // the result is the copy the build staged, not the source file.
    return QStringLiteral(KAVRO_OUTPUT_DIR "/Language/") + file;
}

// Reads a file strictly: root "Total", sections of text-only elements. Returns an error text.
QString readLanguageFile(const QString& path, Sections& sections)
{
    QFile file(path);
    // A file that cannot be opened gives an error naming its path, so the caller's QVERIFY2
    // message says which file failed.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open ") + path;
    QXmlStreamReader xml(&file);
    // An empty file, a malformed start or any other root element fails here, before any section is
    // read.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Total"))
        return QStringLiteral("root element is not Total");
    // Each pass reads one child of Total as a section; readNextStartElement returns false at
    // Total's end tag or on an XML error, and the error case is reported after the loop.
    while (xml.readNextStartElement()) {
        const QString section = xml.name().toString();
        // A repeated section is an error rather than a merge: without this check,
        // sections[section] below would reuse the first map and the second copy's elements would
        // be added to it.
        if (sections.contains(section))
            return QStringLiteral("section %1 appears twice").arg(section);
        // operator[] inserts an empty map, so a section with no elements still counts as present
        // for the callers' contains checks.
        QMap<QString, QString>& elements = sections[section];
        // Reads each element of the section until the section's end tag.
        while (xml.readNextStartElement()) {
            const QString element = xml.name().toString();
            if (elements.contains(element))
                return QStringLiteral("%1/%2 appears twice").arg(section, element);
            // ErrorOnUnexpectedElement turns a child element inside an element into an XML error,
            // so every element must hold text only.
            elements.insert(element, xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
            // The error is checked per element so the message names section and element, e.g.
            // "Macro/Save: ..."; the text read so far is already inserted, but the caller only
            // sees the error.
            if (xml.hasError())
                return QStringLiteral("%1/%2: %3").arg(section, element, xml.errorString());
        }
    }
    // Errors raised inside readNextStartElement, such as a premature end of document, end both
    // loops quietly and only show up here.
    if (xml.hasError())
        return xml.errorString();
    // An empty string means success; every caller tests isEmpty().
    return QString();
}

}  // namespace

class LanguageFilesTest : public QObject {
    Q_OBJECT

private:
    // The English file's sections, parsed once in initTestCase; every other test compares against
    // this map.
    Sections m_english;

private slots:
    void initTestCase()
    {
        const QString error = readLanguageFile(stagedPath(languageFiles().first()), m_english);
        // If English does not parse, initTestCase fails and Qt Test runs none of the other test
        // functions.
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The texts the windows built so far read from their sections.
    void englishHoldsWhatTheWindowsRead_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("elements");
        // The section name serves both as the row's tag and as the section column's value.
        const auto row = [](const char* section, QStringList elements) {
            QTest::newRow(section) << QString::fromLatin1(section) << elements;
        };
        // Each row names elements that must exist and be non-blank in that English section;
        // English may hold further elements without failing this test.
        row("MouseOffLine", {"Title", "label", "Timeout", "NewHong"});
        row("EXEIsRun", {"Title", "label", "NewHong", "label_2", "PleaseStop"});
        row("InportFail", {"Title", "label", "label_1", "NewHong"});
        row("ExportFail", {"Title", "label", "NewHong"});
        row("AutoStartFail", {"label", "NewHong"});
        row("UserFolderFail", {"Title", "label", "label_1", "NewHong"});
        row("DamagedInstall", {"Title", "label", "label_1", "NewHong"});
        row("QuestionB", {"Title", "label"});
        row("ContainReset", {"label", "OK", "Cancel"});
        row("RePair", {"label", "OK", "Cancel"});
        row("DeleteConfirm", {"Title", "label", "NewHong"});
        row("NewVer", {"Title", "NewHong"});
        row("ButtonOnly", {"label"});
        row("MakeMacro", {"label", "NewHong"});
        row("SameMacro", {"label", "NewHong"});
        row("MaxThree", {"label", "NewHong"});
        row("Limit", {"label", "NewHong"});
        row("groupKey", {"label", "NewHong", "NewHong_2"});
        row("FireKey", {"label", "label_2", "label_3", "NewHong", "NewHong_2"});
        row("AddDelayTime", {"label", "NewHong", "NewHong_2"});
        row("AddKey", {"Title", "label", "NewHong", "NewHong_2"});
        row("Question", {"Title", "label", "NewHong", "NewHong_2"});
        row("LessThree", {"label", "NewHong"});
        row("Progress", {"Title", "Confirm", "UpdateNotMove", "UpDateFail", "UpDateSuccess"});
        row("DialogMain", {"MainForm", "Exit", "TrayGone"});
        row("DialogChange", {"label_2", "label_3", "OfflineTips1", "OfflineTips2", "RepairDevice", "RepairWaiting",
                             "RepairAway", "RepairSeveral", "NoRepairImage", "MouseIsNewTips"});
        row("UpDataParam", {"Title", "label", "label_1"});
        row("FormSetting", {"label_2", "label_8", "label_10", "WiredMode", "NoDevice", "SameDevice", "VerNew", "BadFile"});
        row("AutoRepair", {"Title", "ToolText", "NewHong", "UpdateNotMove", "NoDevice", "SameDevice", "UpdateFail",
                           "UpdateSuccess", "BadFile", "NoImage"});
        row("Buttoninterface", {"Reset", "ImportData", "OutputData", "FireKey", "RightKey", "BackKey", "StartPause",
            "TopMusic", "BackMusic", "LeftKey_3", "RightKey_3", "MidKey", "BackKey_2", "ForWardKey", "DPI_2", "DPI_3",
            "DPI_6", "DPI_8", "DPI_5", "DPI_13", "DPI_11", "DPI_10", "DPI_9", "DPI_7", "DPI_12", "DPI_4", "Player",
            "StartPause_2", "BackMusic_2", "TopMusic_2", "Mute", "VolumeUp", "VolumeDown", "VolumeDown_4",
            "VolumeDown_5", "VolumeDown_6", "VolumeDown_3", "VolumeDown_8", "VolumeDown_9", "VolumeDown_7",
            "VolumeDown_10", "VolumeDown_12", "VolumeDown_13", "VolumeDown_11", "VolumeUp_4", "VolumeUp_5",
            "VolumeUp_7", "checkBox", "VolumeUp_2", "VolumeDown_2", "VolumeUp_8", "VolumeUp_14", "VolumeDown_14",
            "Macro_", "Config", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10", "S11", "S12", "S13",
            "S14", "S15", "S16", "S17", "S18", "S19", "S20"});
        row("Light", {"label", "LightMod", "LightMod1", "LightMod2", "LightMod3", "LightMod4", "LightMod5", "LightMod6",
                         "label_2", "label_3", "label_4", "label_5", "label_10", "label_11", "label_12", "label_6",
                         "label_8", "label_13", "StopCloseTime", "StopCloseTime1", "StopCloseTime2", "StopCloseTime3", "StopCloseTime4",
                         "StopCloseTime5", "StopCloseTime6", "StopCloseTime7", "StopCloseTime8", "StopCloseTime9",
                         "StopCloseTime10"});
        row("Sensor", {"label_2", "label_3", "label_5", "label_11", "ModeSelectDes", "label_12", "LODDes", "label_7",
            "MotionSyncDes", "Performance", "FullPerformanceDes", "PerformanceOpen", "PerformanceOpen1", "PerformanceOpen2",
            "PerformanceOpen3", "PerformanceOpen4", "PerformanceOpen5", "Model", "Model1", "Model2", "label", "RippleDes",
            "label_6", "FixLineDes", "label_4", "label_14", "label_15"});
        row("Macro", {"label", "label_2", "NewHong", "DeleteHong", "Amend", "DeleteKey", "StartRecord", "StopRecord",
            "Save", "ChooseEvent1", "ChooseEvent2", "ChooseEvent3", "ChooseEvent4", "ChooseEvent5", "ChooseEvent6",
            "ChooseEvent7", "ChooseEvent8", "ChooseEvent9", "MacroReal", "AutoInsertDelay", "DefaultDelay",
            "ReUntilLoose", "ReUntilClick", "ReUntil", "ReNumber", "label_3", "Key1", "Key2", "Key3", "Key4", "Key5"});
    }

    // Macro rows named by a mouse button must never read as delays, and the button page finds
    // the selectors of a macro by the prefix the Macro page sends.
    void macroTextsAgreeWithTheirReaders_data()
    {
        // Reuses the other data function to add the "file" column and one row per non-English
        // file; English is then appended, so all six files get a row here.
        everyLanguageMatchesEnglish_data();
        QTest::newRow(qPrintable(languageFiles().first())) << languageFiles().first();
    }
    void macroTextsAgreeWithTheirReaders()
    {
        QFETCH(QString, file);
        Sections sections;
        const QString error = readLanguageFile(stagedPath(file), sections);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // operator[] on the local map creates an empty Macro section if it is missing, so such a
        // file fails the empty-text check below instead of reading from nothing.
        const QMap<QString, QString>& macro = sections["Macro"];
        // ChooseEvent4 to ChooseEvent8 must each be present and must not contain "ms".
        for (int i = 4; i <= 8; ++i) {
            const QString text = macro.value(QStringLiteral("ChooseEvent%1").arg(i));
            QVERIFY2(!text.isEmpty() && !text.contains("ms"), qPrintable(file + ": ChooseEvent" + QString::number(i)));
        }
        QStringList buttons;
        for (int i = 4; i <= 8; ++i)
            buttons << macro.value(QStringLiteral("ChooseEvent%1").arg(i));
        // Building a set keeps only distinct texts, so five entries giving a size of five means no
        // two of those five texts are equal.
        QCOMPARE(QSet<QString>(buttons.begin(), buttons.end()).size(), 5);
        // The two texts are compared only when both exist; if either is absent, this check is
        // skipped.
        if (macro.contains("MacroReal") && sections["Buttoninterface"].contains("Macro_"))
            QCOMPARE(macro["MacroReal"], sections["Buttoninterface"]["Macro_"]);
    }

    void englishHoldsWhatTheWindowsRead()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, elements);
        // The section name is the failure message, so a missing section is reported by name.
        QVERIFY2(m_english.contains(section), qPrintable(section));
        for (const QString& element : elements) {
            QVERIFY2(m_english[section].contains(element), qPrintable(section + "/" + element));
            // trimmed() makes whitespace-only text count as empty.
            QVERIFY2(!m_english[section][element].trimmed().isEmpty(), qPrintable(section + "/" + element));
        }
    }

    void everyLanguageMatchesEnglish_data()
    {
        QTest::addColumn<QString>("file");
        // mid(1) skips English, which serves as the reference rather than a subject.
        for (const QString& file : languageFiles().mid(1))
            QTest::newRow(qPrintable(file)) << file;
    }

    // Same sections and elements as English, no empty text, and every sentence translated
    // (short labels such as "OK" may stay as they are).
    void everyLanguageMatchesEnglish()
    {
        QFETCH(QString, file);
        Sections other;
        const QString error = readLanguageFile(stagedPath(file), other);
        QVERIFY2(error.isEmpty(), qPrintable(file + ": " + error));

        // First direction: every English section and element must appear in the translation.
        for (auto section = m_english.cbegin(); section != m_english.cend(); ++section) {
            QVERIFY2(other.contains(section.key()), qPrintable("missing section " + section.key()));
            const QMap<QString, QString>& theirs = other[section.key()];
            for (auto element = section->cbegin(); element != section->cend(); ++element) {
                const QString where = section.key() + "/" + element.key();
                QVERIFY2(theirs.contains(element.key()), qPrintable("missing " + where));
                QVERIFY2(!theirs[element.key()].trimmed().isEmpty(), qPrintable("empty " + where));
                // Only texts longer than 12 characters must differ from English: "Cancel" (6
                // characters) may stay as it is, while a 20-character sentence copied unchanged
                // fails as untranslated.
                if (element.value().size() > 12)
                    QVERIFY2(theirs[element.key()] != element.value(), qPrintable("untranslated " + where));
            }
            // Second direction: an element only the translation has also fails, so both files hold
            // the same element names in each section.
            for (const QString& name : theirs.keys())
                QVERIFY2(section->contains(name), qPrintable("not in English: " + section.key() + "/" + name));
        }
        // Sections the translation has and English lacks fail as well.
        for (const QString& name : other.keys())
            QVERIFY2(m_english.contains(name), qPrintable("section not in English: " + name));
    }

    // The build stages the files from the source folder unchanged.
    void stagedFilesAreTheSources()
    {
        for (const QString& file : languageFiles()) {
            QFile staged(stagedPath(file));
            // The matching file under the source tree's resources/Language folder.
            QFile source(QStringLiteral(KAVRO_SOURCE_DIR "/resources/Language/") + file);
            QVERIFY(staged.open(QIODevice::ReadOnly));
            QVERIFY(source.open(QIODevice::ReadOnly));
            // readAll compares raw bytes, so a difference in encoding or line endings fails as
            // well as one in the text.
            QCOMPARE(staged.readAll(), source.readAll());
        }
    }
};

// A headless main: only files and XML are read, so no widget application is needed.
QTEST_GUILESS_MAIN(LanguageFilesTest)
#include "tst_language_files.moc"
