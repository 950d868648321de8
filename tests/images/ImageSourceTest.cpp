// The text form of the table images: what the build tool accepts, what it refuses and where it
// says so, and the DBF image it writes.
#include "ImageFiles.h"

#include "imagec/ImageBuild.h"
#include "imagec/ImageSource.h"
#include "imagec/ImageWriter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using imagec::Diagnostic;
using imagec::ImageSource;

namespace {

const char* const kGood = R"(# A handbook of towns.
TABLE_NAME: HB_Town
TABLE_CMT: Населенные пункты
INDEX: Index On Id Tag Id
INDEX: Index On Name Tag Name
INDEX: Index On "Index" Tag Index For Name <> '' Descending
HB_Order: Name
HB_Help: 12
HB_UpDate: yes
DoublField: Name
chkTable: Adress
EditForm: TownEdit

Id        I          "Код"
Name      C(60)      "Наименование \"города\""   hb=350
Index     C(6)       "Индекс"                    hbwidth=80 null
Summa     N(12,2)    "Сумма"   default="0" rule="Summa >= 0" error="Сумма меньше нуля"
Price     Y          "Цена"
Ratio     B(8,3)     "Доля"
)";

// The database name is always Quorvel here; the default path makes the table name HB_TOWN. Tests
// of the naming rules pass a path of their own.
bool parse(const QString& text, ImageSource* out, QVector<Diagnostic>* diags,
           const QString& file = QStringLiteral("/src/Quorvel/HB_TOWN.txt"))
{
    return imagec::parseImageSource(text, file, QStringLiteral("Quorvel"), out, diags);
}

// A minimal sound source with `extra` put in place of the marker line.
QString withLine(const QString& extra)
{
    return QStringLiteral("TABLE_CMT: Таблица\n"        // line 1
                          "INDEX: Index On Id Tag Id\n" // line 2
                          "Id  I  \"Код\"\n"            // line 3
                          "%1\n")                       // line 4
        .arg(extra);
}

} // namespace

TEST(ImageSource, ReadsEveryPartOfASource)
{
    ImageSource s;
    QVector<Diagnostic> diags;
    ASSERT_TRUE(parse(QString::fromUtf8(kGood), &s, &diags))
        << (diags.isEmpty() ? "" : qPrintable(diags.first().toString()));
    // The table name comes from the file name and the alias from TABLE_NAME, so the two may differ
    // in letter case.
    EXPECT_EQ(s.table, "HB_TOWN");
    EXPECT_EQ(s.database, "Quorvel");
    EXPECT_EQ(s.alias, "HB_Town");
    EXPECT_EQ(s.comment, "Населенные пункты");
    // Asserted, as the checks below reach for the third index.
    ASSERT_EQ(s.indexes.size(), 3);
    // The double quotes stay part of the expression; here they mark Index as a column name, since
    // it is also the word that opens the command. The tag is written without them.
    EXPECT_EQ(s.indexes.at(2).expression, "\"Index\"");
    EXPECT_EQ(s.indexes.at(2).tag, "Index");
    EXPECT_EQ(s.indexes.at(2).condition, "Name <> ''");
    EXPECT_TRUE(s.indexes.at(2).descending);
    // The commands are joined with CR LF, with none after the last one.
    EXPECT_EQ(s.indexText(), "Index On Id Tag Id\r\nIndex On Name Tag Name\r\n"
                             "Index On \"Index\" Tag Index For Name <> '' Descending");
    EXPECT_EQ(s.hbOrder, "Name");
    EXPECT_EQ(s.hbHelp, "12");
    EXPECT_TRUE(s.hbUpdate);
    EXPECT_FALSE(s.saldo);
    EXPECT_EQ(s.chkTable, "Adress");
    EXPECT_EQ(s.editForm, "TownEdit");

    ASSERT_EQ(s.columns.size(), 6);
    const auto& name = s.columns.at(1);
    EXPECT_EQ(name.caption, "Наименование \"города\"");
    // hb=350 does two things: it shows the column in the handbook and sets its width there. The
    // hbwidth=80 of the next column sets the width alone and leaves the column hidden.
    EXPECT_TRUE(name.shownInHandbook);
    EXPECT_EQ(name.handbookWidth, 350);
    EXPECT_EQ(name.width, 60);
    const auto& index = s.columns.at(2);
    EXPECT_FALSE(index.shownInHandbook);
    EXPECT_EQ(index.handbookWidth, 80);
    EXPECT_TRUE(index.nullable);
    const auto& summa = s.columns.at(3);
    EXPECT_EQ(summa.type, 'N');
    // N(12,2) splits into a width of 12 and 2 decimals.
    EXPECT_EQ(summa.width, 12);
    EXPECT_EQ(summa.decimals, 2);
    EXPECT_EQ(summa.defaultExpr, "0");
    EXPECT_EQ(summa.rule, "Summa >= 0");
    EXPECT_EQ(summa.ruleError, "Сумма меньше нуля");
    EXPECT_EQ(summa.line, 17);
    EXPECT_EQ(s.columns.at(0).width, 4);    // I
    EXPECT_EQ(s.columns.at(4).width, 8);    // Y
    EXPECT_EQ(s.columns.at(4).decimals, 4); // a currency column keeps four decimals
    EXPECT_EQ(s.columns.at(5).decimals, 3); // B takes decimals
}

TEST(ImageSource, AliasDefaultsToTheTableName)
{
    ImageSource s;
    QVector<Diagnostic> diags;
    // The minimal source has no TABLE_NAME line, so the alias has to come from the file name
    // PERSON.txt.
    ASSERT_TRUE(parse(withLine(QString()), &s, &diags, QStringLiteral("/x/Quorvel/PERSON.txt")));
    EXPECT_EQ(s.alias, "PERSON");
}

// One faulty line together with the diagnostic it must cause.
struct BadCase
{
    const char* what;
    const char* line4;  // put in as line 4 of a sound source
    int line;           // where the problem must be reported
    // Matched as a substring, so the rest of the message may be reworded without touching the
    // case.
    const char* reason; // part of the reason
};

// Empty on purpose of form: gtest needs a fixture type to hand the cases to TEST_P.
class ImageSourceRefuses : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(ImageSourceRefuses, WithLineAndReason)
{
    const BadCase c = GetParam();
    ImageSource s;
    QVector<Diagnostic> diags;
    const QString file = QStringLiteral("/src/Quorvel/T.txt");
    // The case text is UTF-8 and is decoded here, so captions in Cyrillic reach the parser as real
    // letters.
    EXPECT_FALSE(parse(withLine(QString::fromUtf8(c.line4)), &s, &diags, file)) << c.what;
    ASSERT_FALSE(diags.isEmpty()) << c.what;
    // Only the first diagnostic is examined; a case may cause further ones.
    EXPECT_EQ(diags.first().file, file);
    EXPECT_EQ(diags.first().line, c.line) << c.what << ": " << qPrintable(diags.first().toString());
    EXPECT_TRUE(diags.first().reason.contains(QString::fromUtf8(c.reason)))
        << c.what << ": " << qPrintable(diags.first().reason);
    EXPECT_TRUE(diags.first().toString().startsWith(QStringLiteral("%1:%2: ").arg(file).arg(c.line)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageSourceRefuses,
    ::testing::Values(
        BadCase{"unknown type letter", "Name X(10) \"Имя\"", 4, "unknown type letter X"},
        BadCase{"text without width", "Name C \"Имя\"", 4, "1 to 254 wide"},
        BadCase{"text too wide", "Name C(255) \"Имя\"", 4, "1 to 254 wide"},
        BadCase{"text with decimals", "Name C(10,2) \"Имя\"", 4, "no decimals"},
        BadCase{"number too wide", "Sum N(21) \"Сумма\"", 4, "1 to 20 wide"},
        BadCase{"number without width", "Sum N \"Сумма\"", 4, "1 to 20 wide"},
        BadCase{"decimals not below the width", "Sum N(5,5) \"Сумма\"", 4, "fewer than the width"},
        BadCase{"integer of another width", "Cnt I(8) \"Счетчик\"", 4, "is 4 wide"},
        BadCase{"date of another width", "Day D(10) \"День\"", 4, "is 8 wide"},
        BadCase{"logical with decimals", "Ok L(1,1) \"Да\"", 4, "no decimals"},
        BadCase{"malformed type", "Name C(1O) \"Имя\"", 4, "is not a type"},
        BadCase{"column defined twice", "ID N(5) \"Еще код\"", 4, "column ID is defined twice"},
        BadCase{"bad column name", "1Name C(5) \"Имя\"", 4, "is not a column name"},
        BadCase{"caption not quoted", "Name C(5) Имя", 4, "double quotes"},
        BadCase{"empty caption", "Name C(5) \"  \"", 4, "has no caption"},
        BadCase{
            "caption too long",
            "Name C(5) "
            "\"0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890\"",
            4, "the image holds 90"},
        BadCase{"caption outside the code page", "Name C(5) \"名前\"", 4, "code page 1251"},
        BadCase{"unterminated caption", "Name C(5) \"Имя", 4, "unterminated"},
        BadCase{"unknown option", "Name C(5) \"Имя\" bold", 4, "unknown option"},
        BadCase{"handbook width not a number", "Name C(5) \"Имя\" hb=wide", 4, "hb takes a width"},
        BadCase{"missing caption and type", "Name", 4, "a column line is"},
        BadCase{"unknown key", "HB_Ordr: Name", 4, "unknown key HB_Ordr"},
        BadCase{"key given twice", "TABLE_CMT: Другая", 4, "TABLE_CMT is given twice"},
        BadCase{"logical key not yes or no", "Saldo: maybe", 4, "takes yes or no"},
        BadCase{"index command malformed", "INDEX: Index Name Tag Name", 4, "not an index command"},
        BadCase{"index command with a semicolon", "INDEX: Index On Id Tag Key;", 4, "semicolon"},
        BadCase{"tag defined twice", "INDEX: Index On Id Tag ID", 4, "tag ID is defined twice"},
        BadCase{"order names no tag", "HB_Order: Name", 4, "HB_Order names Name"},
        BadCase{"order too long", "HB_Order: NameNameNameNameName", 4, "the image holds 15"},
        BadCase{"duplicate test names no column", "DoublField: Name", 4, "DoublField names Name"},
        BadCase{"help too long", "HB_Help: 0123456789012345678901234567890", 4, "the image holds 30"},
        BadCase{"alias too long", "TABLE_NAME: A123456789012345678901", 4, "the image holds 20"},
        BadCase{"alias not a name", "TABLE_NAME: my table", 4, "is not a name"},
        BadCase{"related table not a name", "chkTable: Person, Adress book", 4, "not a table name"}));

// These faults belong to no single bad line: each line is valid alone and something is missing
// from the whole or does not fit together. The parser must still give a line number, so each case
// states which line is expected.
TEST(ImageSource, RefusesWhatOnlyTheWholeFileShows)
{
    struct Case
    {
        const char* what;
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"no tag Id", "TABLE_CMT: Т\nINDEX: Index On Name Tag Name\nId I \"Код\"\nName C(5) \"Имя\"\n", 2,
         "no index tag Id"},
        {"tag Id on another key",
         "TABLE_CMT: Т\nINDEX: Index On Name Tag Id\nId I \"Код\"\nName C(5) \"Имя\"\n", 2,
         "Index On Id Tag Id"},
        {"no column Id", "TABLE_CMT: Т\nINDEX: Index On Id Tag Id\nName C(5) \"Имя\"\n", 3, "no column Id"},
        {"no comment", "INDEX: Index On Id Tag Id\nId I \"Код\"\n", 1, "TABLE_CMT is missing"},
        {"no column at all", "TABLE_CMT: Т\nINDEX: Index On Id Tag Id\n", 2, "no column"},
    };
    for (const Case& c : cases) {
        // A fresh source and list for each case, so that first() cannot return a diagnostic from
        // the case before.
        ImageSource s;
        QVector<Diagnostic> diags;
        EXPECT_FALSE(parse(QString::fromUtf8(c.text), &s, &diags)) << c.what;
        ASSERT_FALSE(diags.isEmpty()) << c.what;
        EXPECT_EQ(diags.first().line, c.line) << c.what << ": " << qPrintable(diags.first().toString());
        EXPECT_TRUE(diags.first().reason.contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << qPrintable(diags.first().reason);
    }
}

TEST(ImageSource, RefusesAFileNameThatIsNoTableName)
{
    ImageSource s;
    QVector<Diagnostic> diags;
    // The text itself is sound, so the blank in "MY TABLE" is the only thing to refuse.
    EXPECT_FALSE(parse(withLine(QString()), &s, &diags, QStringLiteral("/x/Quorvel/MY TABLE.txt")));
    ASSERT_FALSE(diags.isEmpty());
    EXPECT_TRUE(diags.first().reason.contains("no table name"));
}

TEST(ImageSource, ReportsEveryProblemOfAFile)
{
    ImageSource s;
    QVector<Diagnostic> diags;
    const QString text =
        QStringLiteral("TABLE_CMT: Т\nINDEX: Index On Id Tag Id\nId I \"Код\"\nA X \"a\"\nB C \"b\"\n");
    EXPECT_FALSE(parse(text, &s, &diags));
    ASSERT_EQ(diags.size(), 2);
    EXPECT_EQ(diags.at(0).line, 4);
    EXPECT_EQ(diags.at(1).line, 5);
}

TEST(ImageSet, RefusesAnAliasTwiceAndBrokenRelatedTables)
{
    // Each source must pass on its own before the set is checked, so whatever is reported later
    // comes from how the sources relate to each other. The file is given without a folder, which
    // is why the messages below start with the bare name.
    auto source = [](const char* db, const char* file, const char* text) {
        ImageSource s;
        QVector<Diagnostic> d;
        EXPECT_TRUE(imagec::parseImageSource(QString::fromUtf8(text), QString::fromUtf8(file),
                                             QString::fromUtf8(db), &s, &d))
            << file;
        return s;
    };
    // chkTable lists three tables for three outcomes: Person has the linking column, Missing is
    // not in the set, and Groups is there but lacks the column. The linking column is "Id"
    // followed by the alias, here IdHB_School.
    const ImageSource school = source("Quorvel", "HB_SCHOOL.txt",
                                      "TABLE_NAME: HB_School\nTABLE_CMT: Т\nchkTable: Person,Missing,Groups\n"
                                      "INDEX: Index On Id Tag Id\nId I \"Код\"\n");
    const ImageSource person =
        source("Quorvel", "PERSON.txt",
               "TABLE_NAME: Person\nTABLE_CMT: Т\nINDEX: Index On Id Tag Id\nId I \"Код\"\n"
               "IdHB_School I \"Школа\"\n");
    const ImageSource groups =
        source("Quorvel", "GROUPS.txt",
               "TABLE_NAME: Groups\nTABLE_CMT: Т\nINDEX: Index On Id Tag Id\nId I \"Код\"\n");
    // Same alias in another database: aliases must be unique over the whole set, not just within
    // one database.
    const ImageSource other =
        source("Public", "PERSON.txt",
               "TABLE_NAME: Person\nTABLE_CMT: Т\nINDEX: Index On Id Tag Id\nId I \"Код\"\n");

    QVector<Diagnostic> diags;
    EXPECT_FALSE(imagec::checkImageSet({school, person, groups, other}, &diags));
    QStringList reasons;
    for (const Diagnostic& d : diags)
        reasons << d.toString();
    const QString all = reasons.join('\n');
    EXPECT_TRUE(all.contains("PERSON.txt:1: alias Person is also the alias of PERSON.txt"))
        << qPrintable(all);
    EXPECT_TRUE(all.contains("HB_SCHOOL.txt:3: chkTable names Missing, which has no image"))
        << qPrintable(all);
    EXPECT_TRUE(all.contains("HB_SCHOOL.txt:3: chkTable names Groups, which has no column IdHB_School"))
        << qPrintable(all);
    // Person is a valid related table. The alias message says "alias Person", so it does not match
    // this text.
    EXPECT_FALSE(all.contains("names Person")) << qPrintable(all);
    // The exact count makes sure that nothing beyond the three expected problems is reported.
    EXPECT_EQ(diags.size(), 3);

    // Emptied first, so that the check for an empty list speaks only of the second call.
    diags.clear();
    EXPECT_TRUE(imagec::checkImageSet({person, groups}, &diags));
    EXPECT_TRUE(diags.isEmpty());
}

TEST(ImageWriter, WritesTheImageColumnsAndTableValuesInTheFirstRowOnly)
{
    ImageSource s;
    QVector<Diagnostic> diags;
    ASSERT_TRUE(parse(QString::fromUtf8(kGood), &s, &diags));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("HB_TOWN.dbf"));
    QString error;
    ASSERT_TRUE(imagec::writeImage(s, path, &error)) << qPrintable(error);
    // The FPT file beside the DBF holds its memo values, so an image consists of both files.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("HB_TOWN.fpt"))));

    // Reads the file back through the DBF reader, so the checks cover what is on disk and not what
    // the parser held in memory.
    const imagetest::Image img = imagetest::readImage(path, QStringLiteral("Quorvel"));
    ASSERT_TRUE(img.error.isEmpty()) << qPrintable(img.error);
    EXPECT_EQ(img.codePage, 1251);
    ASSERT_EQ(img.rows.size(), 6);
    EXPECT_EQ(img.alias, "HB_Town");
    EXPECT_EQ(img.comment, "Населенные пункты");
    EXPECT_EQ(img.index.size(), 3);
    EXPECT_EQ(img.hbOrder, "Name");
    EXPECT_EQ(img.hbHelp, "12");
    EXPECT_TRUE(img.hbUpdate);
    EXPECT_EQ(img.chkTable, "Adress");
    EXPECT_EQ(img.editForm, "TownEdit");
    EXPECT_EQ(img.doublField, "Name");

    const imagetest::ImageRow& name = img.rows.at(1);
    EXPECT_EQ(name.name, "Name");
    EXPECT_EQ(name.type, "C");
    EXPECT_EQ(name.width, 60);
    EXPECT_EQ(name.caption, "Наименование \"города\"");
    // A column shown in the handbook is stored as "+" in HB_FIELD. The Index column further down
    // has only a handbook width, so its HB_FIELD stays empty.
    EXPECT_EQ(name.hbField, "+");
    EXPECT_EQ(name.hbWidth, 350);
    EXPECT_EQ(img.rows.at(3).decimals, 2);
    EXPECT_EQ(img.rows.at(3).defaultExpr, "0");
    EXPECT_TRUE(img.rows.at(2).nullable);
    EXPECT_EQ(img.rows.at(2).hbField, "");

    // The later rows leave every table-level value empty.
    const char* tableLevel[] = {"TABLE_RULE", "TABLE_ERR", "TABLE_NAME", "INS_TRIG", "UPD_TRIG",
                                "DEL_TRIG",   "TABLE_CMT", "INDEX",      "HB_ORDER", "HB_HELP",
                                "HB_REPORT",  "SALDOEXPR", "DOUBLFIELD", "CHKTABLE", "EDITFORM"};
    // Starts at 1, since record 0 is the one that carries the table-level values.
    for (int r = 1; r < img.raw.size(); ++r) {
        for (const char* f : tableLevel)
            EXPECT_TRUE(img.value(r, f).toString().trimmed().isEmpty()) << f << " row " << r;
        // The two logical columns are checked apart from the list: a false value turned into text
        // reads "false", which is not empty.
        EXPECT_FALSE(img.value(r, "SALDO").toBool());
        EXPECT_FALSE(img.value(r, "HB_UPDATE").toBool());
    }
}

namespace {

// The folder must exist already, as QFile does not create it. The file is closed when f goes out
// of scope, so its content is complete on disk before a build reads it.
void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

const char* const kSmall =
    "TABLE_CMT: Таблица\nINDEX: Index On Id Tag Id\nId I \"Код\"\nName C(20) \"Имя\"\n";

} // namespace

TEST(ImageBuild, WritesEverySourceAndDropsImagesWhoseSourceIsGone)
{
    QTemporaryDir src, out;
    ASSERT_TRUE(src.isValid() && out.isValid());
    ASSERT_TRUE(QDir(src.path()).mkpath("Quorvel") && QDir(src.path()).mkpath("Public"));
    writeFile(src.filePath("Quorvel/ONE.txt"), QString::fromUtf8(kSmall));
    writeFile(src.filePath("Quorvel/TWO.txt"), QString::fromUtf8(kSmall));
    writeFile(src.filePath("Public/THREE.txt"), QString::fromUtf8(kSmall));
    // Lies among the sources but is no .txt file; the build has to succeed in spite of it.
    writeFile(src.filePath("Quorvel/README.md"), "not a source");

    QVector<Diagnostic> diags;
    ASSERT_TRUE(imagec::buildImages(src.path(), out.path(), &diags))
        << (diags.isEmpty() ? "" : qPrintable(diags.first().toString()));
    for (const char* f : {"Quorvel/ONE.dbf", "Quorvel/ONE.fpt", "Quorvel/TWO.dbf", "Public/THREE.dbf"})
        EXPECT_TRUE(QFile::exists(out.filePath(f))) << f;

    // Second round: one source disappears and a foreign file is put among the images. The build
    // must delete both files of TWO yet leave keep.txt alone, so clearing the whole output folder
    // would fail this test.
    QFile::remove(src.filePath("Quorvel/TWO.txt"));
    writeFile(out.filePath("Quorvel/keep.txt"), "not an image");
    ASSERT_TRUE(imagec::buildImages(src.path(), out.path(), &diags));
    EXPECT_FALSE(QFile::exists(out.filePath("Quorvel/TWO.dbf")));
    EXPECT_FALSE(QFile::exists(out.filePath("Quorvel/TWO.fpt")));
    EXPECT_TRUE(QFile::exists(out.filePath("Quorvel/ONE.dbf")));
    EXPECT_TRUE(QFile::exists(out.filePath("Quorvel/keep.txt")));
}

TEST(ImageBuild, WritesNothingWhenASourceIsBad)
{
    QTemporaryDir src, out;
    ASSERT_TRUE(src.isValid() && out.isValid());
    ASSERT_TRUE(QDir(src.path()).mkpath("Quorvel"));
    writeFile(src.filePath("Quorvel/GOOD.txt"), QString::fromUtf8(kSmall));
    writeFile(src.filePath("Quorvel/BAD.txt"), QString::fromUtf8(kSmall) + "Sum N(30) \"Сумма\"\n");

    QVector<Diagnostic> diags;
    EXPECT_FALSE(imagec::buildImages(src.path(), out.path(), &diags));
    ASSERT_EQ(diags.size(), 1);
    EXPECT_EQ(diags.first().file, src.filePath("Quorvel/BAD.txt"));
    EXPECT_EQ(diags.first().line, 5);
    // GOOD is sound, yet it must not be written either: one bad source stops the output of the
    // whole build, so all sources have to be checked before the first image is written.
    EXPECT_FALSE(QFile::exists(out.filePath("Quorvel/GOOD.dbf")));
}

TEST(ImageBuild, TheToolFailsTheBuildNamingFileLineAndReason)
{
    QTemporaryDir src, out;
    ASSERT_TRUE(src.isValid() && out.isValid());
    ASSERT_TRUE(QDir(src.path()).mkpath("Quorvel"));
    writeFile(src.filePath("Quorvel/BAD.txt"), QString::fromUtf8(kSmall) + "Name C(10) \"Еще\"\n");

    QProcess p;
    p.start(imagetest::imagecPath(), {src.path(), out.path()});
    // Waits up to 30 seconds; it also fails when the program could not be started, which is why
    // the path is printed.
    ASSERT_TRUE(p.waitForFinished(30000)) << qPrintable(imagetest::imagecPath());
    // Checked before the exit code, because the code means something only when the process ended
    // by itself and did not crash.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The full path, the line and the reason must stand together in this form on standard error.
    EXPECT_TRUE(err.contains(src.filePath("Quorvel/BAD.txt") + ":5: column Name is defined twice"))
        << qPrintable(err);

    // writeFile() truncates, so the sound text replaces the bad one under the same name.
    writeFile(src.filePath("Quorvel/BAD.txt"), QString::fromUtf8(kSmall));
    // The same QProcess can be started again because the first run has finished.
    p.start(imagetest::imagecPath(), {src.path(), out.path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_TRUE(QFile::exists(out.filePath("Quorvel/BAD.dbf")));
}
