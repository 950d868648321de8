// The command-line options of the one-off imports: none asked, the two imports with their
// folder and town, the forms with "=", and the wrong combinations refused with exit code 2.
#include "UiTestSupport.h"

#include "ui/records/LegacyImport.h"

namespace {

// Checks how the import options are read from argument lists, without running an import. Whole
// command lines go through parseLegacyImportOptions, then withoutLegacyImportOptions must leave
// what the rest of the program needs, and runLegacyImportOption must answer with its exit value
// and message.
class LegacyImportOptionTest : public uitest::UiTest
{
};

TEST_F(LegacyImportOptionTest, ReadsTheImportAndItsTown)
{
    const QString folder = dir.path();
    struct Case
    {
        QStringList args;
        bool present, valid, zrl;
        QString town;
    };
    // --import-zrl requires a town while --import-legacy does without one. Both at once, a missing
    // folder argument, a folder that doesn't exist and --town without a value are asked for but
    // invalid. With both imports given, zrl is still reported as true.
    const Case cases[] = {
        {{"quorvel"}, false, false, false, ""},
        {{"quorvel", "/data/"}, false, false, false, ""},
        {{"quorvel", "--import-legacy", folder}, true, true, false, ""},
        {{"quorvel", "/data/", "--import-legacy", folder, "--town", "Зарельск"},
         true,
         true,
         false,
         "Зарельск"},
        {{"quorvel", "--import-zrl=" + folder, "--town=Зарельск"}, true, true, true, "Зарельск"},
        {{"quorvel", "--import-zrl", folder}, true, false, true, ""},
        {{"quorvel", "--import-legacy"}, true, false, false, ""},
        {{"quorvel", "--import-legacy", folder, "--import-zrl", folder, "--town", "Х"},
         true,
         false,
         true,
         "Х"},
        {{"quorvel", "--import-legacy", folder + "/нет"}, true, false, false, ""},
        {{"quorvel", "--import-legacy", folder, "--town"}, true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ui::LegacyImportOptions o = ui::parseLegacyImportOptions(c.args);
        EXPECT_EQ(o.present, c.present);
        EXPECT_EQ(o.valid, c.valid) << o.error.toStdString();
        if (c.present) {
            EXPECT_EQ(o.zrl, c.zrl);
        }
        // Town and folder are compared just for valid options; the folder comes back in cleaned
        // form, hence cleanPath.
        if (c.valid) {
            EXPECT_EQ(o.town, c.town);
            EXPECT_EQ(o.folder, QDir::cleanPath(folder));
        }
    }
}

TEST_F(LegacyImportOptionTest, TheRestOfTheCommandLineKeepsTheDataFolder)
{
    // The values after --import-zrl and --town go together with their options; otherwise "/src"
    // would be left ahead of the data folder.
    EXPECT_EQ(
        ui::withoutLegacyImportOptions({"quorvel", "--import-zrl", "/src", "--town", "Зарельск", "/data/"}),
        (QStringList{"quorvel", "/data/"}));
    EXPECT_EQ(ui::withoutLegacyImportOptions({"quorvel", "/data/", "--import-legacy=/src"}),
              (QStringList{"quorvel", "/data/"}));
}

TEST_F(LegacyImportOptionTest, RunsOnlyWhenAskedAndSaysWhatIsWrong)
{
    // -1 means that no import was asked for, and nothing is shown.
    EXPECT_EQ(ui::runLegacyImportOption({"quorvel", "/data/"}), -1);
    EXPECT_TRUE(ui.messages.isEmpty());
    // The folder exists, so the missing town is the sole reason for the 2.
    EXPECT_EQ(ui::runLegacyImportOption({"quorvel", "--import-zrl", dir.path()}), 2);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains("--town"));
    EXPECT_TRUE(ui.questions.isEmpty()) << "nothing is asked before the options are right";
}

} // namespace
