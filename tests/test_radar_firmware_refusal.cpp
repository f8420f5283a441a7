// A radar firmware file the reader refuses: the user is told, in the language in
// use, that it is no valid radar firmware file and why; the reader's own words
// go to the log.
#include "app/Forms.h"
#include "app/MainForm.h"
#include "service/FirmwareUploadState.h"
#include "support/MainWindowFixture.h"

#include <QDir>
#include <QFile>

namespace {

class RadarFirmwareRefusal : public MainWindowFixture
{
protected:
    // The language file shipped, with `language` in use.
    void useLanguage(const char* language)
    {
        // The forms are freed before Lang.ini is rewritten, and SetUp then creates them again
        // after the rewrite.
        FreeAllForms();
        // replace works in place, so it runs on a copy and `shipped` keeps the English text for
        // the next language.
        QByteArray lang = shipped;
        folder.write(QStringLiteral("Lang.ini"),
                     lang.replace("\r\nLang=En\r\n", QByteArray("\r\nLang=") + language + "\r\n"));
        SetUp();
    }

    static QString fixture(const char* name)
    {
        return QStringLiteral(SIGNDESK_SOURCE_DIR "/tests/data/radarfw/") + QLatin1String(name);
    }

    // Set by the test body from the folder's Lang.ini before the first useLanguage call.
    QByteArray shipped;
};

TEST_F(RadarFirmwareRefusal, TheBoxSaysTheFileIsNoValidRadarFirmwareAndWhy)
{
    shipped = folder.read(QStringLiteral("Lang.ini"));
    ASSERT_TRUE(shipped.contains("\r\nLang=En\r\n"));
    // A directory named like a firmware file.
    QDir(folder.path()).mkdir(QStringLiteral("folder.frm"));
    // 4 * 1024 * 1024 + 1 = 4194305 bytes, one past the 4194304 the message names.
    folder.write(QStringLiteral("huge.frm"), QByteArray(4 * 1024 * 1024 + 1, 'S'));
    folder.write(QStringLiteral("long-line.frm"), QByteArray(600, 'x') + '\n');
    // A plain, unscrambled srec_cat S-record under a .frm name.
    QFile::copy(fixture("s1.srec"), folder.file(QStringLiteral("plain.frm")));

    const struct
    {
        QString path;
        const char* english;
        const char* hungarian;
    } cases[] = {
        {folder.file(QStringLiteral("missing.frm")), "The file cannot be read.", "A fájl nem olvasható."},
        {folder.file(QStringLiteral("folder.frm")), "It is not a regular file.", "Nem közönséges fájl."},
        {folder.file(QStringLiteral("huge.frm")), "It is larger than 4194304 bytes; no radar firmware is that large.",
         "Nagyobb, mint 4194304 bájt; ekkora radar firmware nincs."},
        {fixture("no-data.frm"), "It holds no firmware data.", "Nem tartalmaz firmware adatot."},
        {folder.file(QStringLiteral("long-line.frm")), "Line 1 is too long.", "A fájl 1. sora túl hosszú."},
        {folder.file(QStringLiteral("plain.frm")),
         "Line 1 is not a firmware record: the file is damaged or is no radar firmware.",
         "A fájl 1. sora nem firmware rekord: a fájl sérült, vagy nem radar firmware."},
        {fixture("bad-length.frm"), "Line 3 is a damaged firmware record.", "A fájl 3. sora sérült firmware rekord."},
        {fixture("bad-checksum.frm"), "The checksum of line 3 is wrong: the file is damaged.",
         "A fájl 3. sorának ellenőrzőösszege hibás: a fájl sérült."},
        {fixture("beyond-64k.frm"), "Line 2 would write beyond the radar's 64 KiB memory.",
         "A fájl 2. sora a radar 64 KiB-os memóriáján túlra írna."},
    };
    for (const char* language : {"En", "Hu"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        const bool english = QByteArray(language) == "En";
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path.toStdString());
            // Cleared for each case so that texts() holds only this case's box.
            prompter.shown.clear();
            // The menu handler asks the prompter for a file and gets this path.
            prompter.fileNames = {c.path};
            MainForm->MenuRazovudFirmwareClick();
            EXPECT_FALSE(MainForm->Firmware().RadarFirmwareMode);
            const QString invalid = english ? QStringLiteral(" is not a valid radar firmware file.")
                                            : QStringLiteral(" nem érvényes radar firmware fájl.");
            // One box: the path in native separators with the invalid-file sentence, then a
            // newline and the reason in the same language.
            EXPECT_EQ(prompter.texts(), QStringList{QDir::toNativeSeparators(c.path) + invalid + u'\n' +
                                                    QString::fromUtf8(english ? c.english : c.hungarian)});
            // The log names the path as given, not in native separators.
            EXPECT_TRUE(log().contains(QStringLiteral("Failed to read hex file: ") + c.path));
        }
    }
    // The reader's own words stay for whoever reads the log.
    EXPECT_TRUE(log().contains(QStringLiteral("ERROR: prcLine() - checksum failed")));
    // None of the refused files sent anything to the port.
    EXPECT_TRUE(port.written().isEmpty());
}

} // namespace
