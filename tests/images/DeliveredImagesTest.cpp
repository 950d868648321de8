// The table images the build delivers: every table of the local databases has one, in the right
// database, with the columns, types, widths and tags that the program relies on, in the image
// format the start-up engine reads.
#include "ImageFiles.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <iterator>

using imagetest::Image;
using imagetest::ImageRow;

namespace {

// A table the program reads or writes: where it lives, its alias, the columns it needs and the
// tags it seeks or orders by (besides Id and the link tags, which every table has).
struct Expected
{
    // Compared with exact case when the image is looked up, unlike the table name.
    const char* database;
    const char* table; // image file name
    const char* alias;
    // "Name:Type" items: Type is one or more letters (any of them will do, "*" any type),
    // then an exact width or ">=" and the least width, then "." and the decimals.
    const char* columns;
    // Separated by spaces, so "Name PrintName" asks for two tags. An empty text asks for nothing
    // beyond the Id tag, which is checked for each entry.
    const char* tags;
};

// The list is checked in both directions: an entry without an image fails, and so does an image
// without an entry, so a new table needs a row here. Adjacent literals are joined by the compiler,
// so a piece that continues on the next line must end in a space; without it two column items
// would fuse into one malformed item.
const Expected kTables[] = {
    // Case tables and the handbooks they point to.
    {"Quorvel", "PROTOKOL", "Protokol",
     "Id:I IdPerson:I Children:N IdHB_ProtokolName:I ProtokolNomer:C ProtokolDate:D IdHB_From:I "
     "IdHB_Statya:I "
     "ProtokolComm:M QuorvelDate:D QuorvelTime:C4 QuorvelMesto:M QuorvelText:M DopDokum:M Attract1:L "
     "AttractText1:M Attract2:L AttractText2:M NoSign:L Question:M KomissOpredelil:D KomissDate:D "
     "KomissNomer:C "
     "Appear:M Burden:M Softening:M KomissMera:M KomissPostanovil:M IdHB_Reshenie:I DBegin:D Summa:N.2 "
     "KolMin:N "
     "IdHB_Oplata:I OplataDate:D NoZarplata:L IdParent:I FIOChildren:C IdHB_MakeFor:I KomissMakeForDate:D "
     "CommProtokol:M ProtestDate:D ProtestOk:L ComplaintDate:D ComplaintOk:L",
     "KomissDate"},
    {"Quorvel", "PERSON", "Person",
     "Id:I Children:N FIO:C Sex:C1 BirthDay:D BirthPlace:M Adress:C Phone:C CommPerson:M OnAccount:L "
     "DateAccount1:D TextAccount1:C DateAccount2:D TextAccount2:C IdHB_School:I IdHB_Work:I Dolvn:C "
     "IdLinkPerson:I IdHB_Men2:I IdHB_Men3:I IdHB_Men4:I IdHB_Men5:I Men1:C NomerCard:C>=13 Uchastok:C>=13 "
     "DKarta:C>=13 IdHB_Pasport:I PasportSeriya:C>=13 PasportNomer:C PasportDate:D PasportKemWidan:C "
     "Moniker:C "
     "Primeta:C Psih:C Dosug:C Family_1:C Family_2:C Family_3:C Rest:C Sanitar:C Status_1:C Status_2:C "
     "Status_3:C Status_4:C Status_5:C Sovet_1:C Sovet_2:C Sovet_3:C Sovet_4:C Foto_Face:C>=254 "
     "Foto_Profile:C>=254",
     "FIO"},
    {"Quorvel", "ADRESS", "Adress",
     "Id:I IdPerson:I Date:D Index:C>=6 Town:C>=53 Street:C>=53 House:C Flat:C Comm:C", ""},
    {"Quorvel", "EMPLOYMENT", "Employment", "Id:I IdPerson:I Date:D IdHB_School:I IdHB_Work:I Dolvn:C Comm:C",
     ""},
    {"Quorvel", "ADULTCHILDREN", "AdultChildren", "Id:I IdAdult:I IdChildren:I Comm:C", ""},
    {"Quorvel", "GROUPS", "Groups", "Id:I Name:C Comm:C", "Name"},
    {"Quorvel", "PERSONGROUPS", "PersonGroups", "Id:I IdGroups:I IdPerson:I", ""},
    {"Quorvel", "LISTFILE", "ListFile", "Id:I IdProtokol:I Name:C>=254", ""},
    {"Quorvel", "REKVIZIT", "Rekvizit", "Id:I IdProtokol:I IdHB_Rekvizit:I Text:M", ""},
    {"Quorvel", "HB_PROTOKOLNAME", "HB_ProtokolName", "Id:I Name:C KodeOtchet:C Adm:C Statya:C", "Name"},
    {"Quorvel", "HB_FROM", "HB_From", "Id:I Name:C KodeOtchet:C", "Name"},
    {"Quorvel", "HB_STATYA", "HB_Statya", "Id:I Name:C Description:CM KodeOtchet:C", "Name"},
    {"Quorvel", "HB_RESHENIE", "HB_Reshenie", "Id:I Name:C KodeOtchet:C Adm:C", "Name"},
    {"Quorvel", "HB_OPLATA", "HB_Oplata", "Id:I Name:C", "Name"},
    {"Quorvel", "HB_MAKEFOR", "HB_MakeFor", "Id:I Name:C", "Name"},
    {"Quorvel", "HB_SCHOOL", "HB_School", "Id:I Name:C", "Name"},
    {"Quorvel", "HB_WORK", "HB_Work", "Id:I Name:C", "Name"},
    {"Quorvel", "HB_MEN", "HB_Men", "Id:I Name:C", "Name"},
    {"Quorvel", "HB_PASPORT", "HB_Pasport", "Id:I Kod:C Name:C", "Name"},
    {"Quorvel", "HB_REKVIZIT", "HB_Rekvizit", "Id:I Name:C Orders:N", "Orders"},
    {"Quorvel", "HB_BIRTHPLACE", "HB_BirthPlace", "Id:I Name:C", "Name"},
    {"Quorvel", "HB_PASPORTWIDAN", "HB_PasportWidan", "Id:I Name:C", "Name"},
    {"Quorvel", "HB_TOWN", "HB_Town", "Id:I Name:C>=53 Index:C>=6", "Name"},
    {"Quorvel", "HB_STREET", "HB_Street", "Id:I Town:C>=53 Name:C>=53", "TownName"},
    {"Quorvel", "HB_KOMISS", "HB_Komiss",
     "Id:I DateBeg:D Predsedatel:C Sekretar:C Chlens:CM Prisutstvovali:CM", "DateBeg"},
    {"Quorvel", "HB_ORGAN", "HB_Organ", "Id:I Name:C", ""},
    // Shell, settings and the per-user interface tables.
    {"Quorvel", "LISTUSER", "ListUser",
     "Id:I Name:C Password:C>=128 PrintName:C Job:C Admin:C NoAccess:C ShowYear:L ShowIndex:L "
     "DopFilterForm1:L "
     "DopFilterForm2:L DopFilterChk11:L DopFilterChk12:L DopFilterChk13:L DopFilterChk21:L DopFilterChk22:L "
     "DopFilterChk23:L DopFilterChk24:L DopFilterChk25:L DopFilterDate21:D DopFilterDate22:D",
     "Name PrintName"},
    {"Quorvel", "USERVARIABLE", "UserVariable", "IdListUser:I Name:C Val_C:C Val_N:N Val_D:D Val_L:L", ""},
    {"Quorvel", "MY", "My",
     "Id:I Name:C Municipal:C Town:C Index:C6 Adress:C Phone:C Faks:C EMail:C Boss_FIO:C Boss_Dolvn:C INN:C "
     "KPP:C Bank:C BIK:C RS:C Price:N.2 Nomer:C Date:D Memory_Arh:L Date_Arh:D OpenOffice:L Otchet:C "
     "Foto_Face:C>=254 Foto_Profile:C>=254 Ver_Program:C8",
     ""},
    {"Quorvel", "MYKOMISS", "MyKomiss", "Ver_Program:C8", ""},
    {"Quorvel", "PROP", "Prop",
     "PARAMETR:C1 CAPTION:C AUTONOM:L AUTODATE:L AutoNomYear:L Sch:C SchText:C ReplaceChrSch:C GO_1:D GO_2:D",
     ""},
    {"Quorvel", "IMAGEREPORTS", "ImageReports",
     "Type:C>=23 Field_Name:C>=17 Field_Type:C1 Caption:C>=28 Visible:C1 Width:N", ""},
    {"Quorvel", "SHOWCOLUMN", "ShowColumn",
     "CodeGrid:C NameField:C>=150 Caption:C Show:L Width:N Alignment:N User:C Order:N", "Code Order"},
    {"Quorvel", "GRIDDESIGN", "GridDesign",
     "CodeGrid:C NameUser:C FontName:C FontSize:N FontBold:N FontItalic:N HeaderHeight:N RowHeight:N",
     "Code"},
    {"Quorvel", "SIZEFORM", "SizeForm", "NameUser:C NameForm:C Left:N Top:N Width:N Height:N", "ind"},
    {"Quorvel", "LISTDEFAULTVALUE", "ListDefaultValue", "Id:I Name:C Table:C", ""},
    {"Quorvel", "DEFAULTVALUE", "DefaultValue", "Id:I IdListDefaultValue:I Table:C Field:C Value:CM", ""},
    {"Quorvel", "LIST", "List", "Id:I FIO:C", ""},
    {"Quorvel", "PAGEVISIBLE", "PageVisible", "Id:I TBP:C Order:N Name:C BriefName:C Class:C Visible:C", ""},
    // Documents and registers.
    {"Quorvel", "HB_POSTANOVILDOT", "HB_PostanovilDot", "Id:I Name:C Word:C Type:C>=5 Str:CM", "Name"},
    {"Quorvel", "REPORTSLIST", "ReportsList",
     "Id:I Name:C Type:C>=23 Pattern:C Word_Excel:N MaxHeader:N SQLText:CM SQLText_RUS:CM NPP:L FilterDate:*",
     "Name"},
    // The accounting wing.
    {"Quorvel", "EXTRACT", "Extract", "Id:I Nomer:C Date:D Comm:CM SalN:N Debet:N Kredit:N SalK:N IdBank:N",
     ""},
    {"Quorvel", "BILL", "Bill", "Id:I IdExtract:I", ""},
    {"Quorvel", "DEBET", "Debet", "IdBill:I Sch:C Sum:N IdBank:N", ""},
    {"Quorvel", "KREDIT", "Kredit", "IdBill:I Sch:C Sum:N IdBank:N", ""},
    {"Quorvel", "ISPOLNITEL", "Ispolnitel", "Date:D FIO:C", ""},
    {"Public", "MYORGAN", "MyOrgan",
     "ID:I BriefName:C FuelName:C Adres:C Phone:C OKOHX:C>=10 OKPO:C>=10 INN:C>=15 KPP:N DolvnBoss:C "
     "FioBoss:C "
     "FIOGlBux:C PhoneGlBux:C IdBank:I Removed:C1 DolvnBoss1:C FIOBoss1:C Ustav:C BossAndBriefName:C Comm:C "
     "RIC:C DogovorWithHeader:C PodHost:C",
     ""},
    {"Public", "ENTERPR", "Enterprise",
     "Id:I BriefName:C FuelName:C Called:C INN:C>=15 KPP:N RegNomer:C Adres:C Phone:C Bank:C BIK:C>=9 "
     "RS:C>=25 "
     "KS:C>=25 KSBank:C Action:I DolvnBoss:C FIOBoss:C FIOGlBux:C Gruz:C DolvnBoss1:C FIOBoss1:C Ustav:C "
     "BossAndBriefName:C FIOBoss2:C PhoneBoss:C FIOGlBux1:C PhoneGlBux1:C FIOOtv:C PhoneOtv:C Konvert:N "
     "Comm:C "
     "Removed:C OKOHX:C>=10 OKPO:C>=10 IdType:N>=2",
     "BriefName INN"},
    {"Public", "BANK", "Bank", "Id:I Name:C FullName:C RS:C>=25 KS:C>=25 KSBank:C BIK:C>=9 Sch:C>=25 IdLS:I",
     ""},
    {"Public", "LS", "LS", "Id:I LS:C Name:C", "LS"},
    {"Public", "ACTION", "Action", "Id:I Name:C", ""},
};

// The handbooks of the main menu's "Справочники" pad.
const char* const kMenuHandbooks[] = {"HB_Town",         "HB_Street",       "HB_School",     "HB_Work",
                                      "HB_Pasport",      "HB_PasportWidan", "HB_BirthPlace", "HB_Statya",
                                      "HB_ProtokolName", "HB_From",         "HB_Komiss",     "HB_Reshenie",
                                      "HB_MakeFor",      "HB_Oplata",       "HB_Rekvizit",   "ListUser"};

// The image columns, in the order of the image format, with type and width.
struct ImageColumnDef
{
    const char* name;
    char type;
    int width;
};
// Position matters: the format test compares field i of an image with entry i here, and the length
// of this array is the number of fields an image must have. Memo columns have width 4 because the
// record holds only a reference into the memo file.
const ImageColumnDef kImageColumns[] = {
    {"FIELD_NAME", 'C', 128}, {"FIELD_TYPE", 'C', 1}, {"FIELD_LEN", 'N', 3},   {"FIELD_DEC", 'N', 3},
    {"FIELD_NUL", 'L', 1},    {"FIELD_NOCP", 'L', 1}, {"FIELD_DEFA", 'M', 4},  {"FIELD_RULE", 'M', 4},
    {"FIELD_ERR", 'M', 4},    {"TABLE_RULE", 'M', 4}, {"TABLE_ERR", 'M', 4},   {"TABLE_NAME", 'C', 128},
    {"INS_TRIG", 'M', 4},     {"UPD_TRIG", 'M', 4},   {"DEL_TRIG", 'M', 4},    {"TABLE_CMT", 'M', 4},
    {"CAPTION", 'C', 90},     {"INDEX", 'M', 4},      {"SALDO", 'L', 1},       {"HB_ORDER", 'C', 15},
    {"HB_FIELD", 'C', 1},     {"HB_WIDTH", 'N', 4},   {"HB_HELP", 'C', 30},    {"HB_REPORT", 'C', 30},
    {"HB_UPDATE", 'L', 1},    {"SALDOEXPR", 'M', 4},  {"DOUBLFIELD", 'C', 30}, {"CHKTABLE", 'C', 50},
    {"EDITFORM", 'C', 50},
};

// Link columns that do not name their target table after "Id".
const QHash<QString, QString>& personLinks()
{
    // Keys are in upper case because the link test looks them up by the upper-cased column name; a
    // key in mixed case would never be found.
    static const QHash<QString, QString> links{
        {"IDADULT", "Person"}, {"IDCHILDREN", "Person"}, {"IDPARENT", "Person"}, {"IDLINKPERSON", "Person"}};
    return links;
}
// Columns named "Id..." that refer to no table.
const QSet<QString>& notLinks()
{
    // The link test treats each column that starts with "Id" as a link, so a column that merely
    // begins that way must be entered here, in upper case.
    static const QSet<QString> s{"IDTYPE"};
    return s;
}

// Reads the delivered images once for the whole suite and lets the tests look them up by alias or
// by file. The tests only read them, so none depends on another having run first.
class DeliveredImages : public ::testing::Test
{
  protected:
    // The framework calls this once before the first test of the suite. The vector belongs to the
    // fixture and lives until TearDownTestSuite deletes it, so pointers to images and rows stay
    // valid throughout a test.
    static void SetUpTestSuite() { images_ = new QVector<Image>(imagetest::readImages()); }
    static void TearDownTestSuite()
    {
        delete images_;
        // A cleared pointer keeps nothing pointing at the deleted vector if the suite is set up
        // again in the same run.
        images_ = nullptr;
    }
    // Usable only between the suite's set-up and tear-down, since the pointer is null outside
    // them.
    static const QVector<Image>& images() { return *images_; }
    // Returns the first image whose alias matches without regard to case, or null. The first match
    // is the only one as long as the test of unique aliases passes.
    static const Image* byAlias(const QString& alias)
    {
        for (const Image& i : images())
            if (i.alias.compare(alias, Qt::CaseInsensitive) == 0) return &i;
        return nullptr;
    }
    // The database must match exactly, while the table name ignores case, so "person" finds PERSON
    // in Quorvel but "quorvel" finds nothing. Callers must handle null.
    static const Image* byFile(const QString& database, const QString& table)
    {
        for (const Image& i : images())
            if (i.database == database && i.table.compare(table, Qt::CaseInsensitive) == 0) return &i;
        return nullptr;
    }

  private:
    static QVector<Image>* images_;
};
QVector<Image>* DeliveredImages::images_ = nullptr;

} // namespace

TEST_F(DeliveredImages, EveryTableHasItsImageInItsDatabaseAndNoOtherImageIsDelivered)
{
    // Without this stop an empty output folder would go unnoticed by the tests that only loop over
    // the images: they would check nothing and pass.
    ASSERT_FALSE(images().isEmpty()) << "no image under " << qPrintable(imagetest::builtRoot());
    QSet<QString> expected;
    for (const Expected& e : kTables) {
        const Image* img = byFile(QString::fromLatin1(e.database), QString::fromLatin1(e.table));
        // A missing image is reported and the loop goes on, so one run names all the missing ones.
        // The other tests that walk kTables skip such entries quietly and rely on this report.
        EXPECT_NE(img, nullptr) << "no image " << e.database << "/" << e.table;
        if (img) {
            // The spelling of the alias is compared exactly here, although byAlias ignores case.
            EXPECT_EQ(img->alias, QString::fromLatin1(e.alias)) << e.table;
        }
        // The key is entered even when the image is missing, in one upper-case form such as
        // QUORVEL/PERSON, so that letter case cannot make a delivered image look unknown.
        expected.insert(QStringLiteral("%1/%2")
                            .arg(QString::fromLatin1(e.database), QString::fromLatin1(e.table))
                            .toUpper());
    }
    // The opposite direction: an image left in the output after its table was dropped from the
    // list is reported with its path.
    for (const Image& img : images())
        EXPECT_TRUE(expected.contains(QStringLiteral("%1/%2").arg(img.database, img.table).toUpper()))
            << "image without an entry in this test: " << qPrintable(img.path);
}

TEST_F(DeliveredImages, EverySourceIsBuilt)
{
    const QDir src(imagetest::sourceRoot());
    // Each folder under the source root stands for a database, and its name is passed unchanged to
    // byFile, so it must be spelled exactly like the image's database.
    for (const QString& db : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString& f : QDir(src.filePath(db)).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
            // Only the last suffix is removed, so PERSON.txt is looked up as PERSON.
            const QString table = QFileInfo(f).completeBaseName();
            EXPECT_NE(byFile(db, table), nullptr) << "source without image: " << qPrintable(db + '/' + f);
        }
    }
}

TEST_F(DeliveredImages, HaveTheImageFormat)
{
    for (const Image& img : images()) {
        SCOPED_TRACE(img.path.toStdString());
        // An image that could not be read has no fields or rows worth comparing. The stop ends the
        // whole test, so images after it are not examined in that run.
        ASSERT_TRUE(img.error.isEmpty()) << qPrintable(img.error);
        EXPECT_EQ(img.codePage, 1251);
        // The last three characters of the path give way to "fpt" and the dot stays: PERSON.dbf
        // leads to PERSON.fpt. The memo columns keep their texts in that second file, so the image
        // is incomplete without it.
        EXPECT_TRUE(QFile::exists(img.path.left(img.path.size() - 3) + "fpt"));
        // This must stop the test on a mismatch: the loop below runs over the image's own fields
        // and uses the same index in kImageColumns, so an extra field would read past the end of
        // the array.
        ASSERT_EQ(img.fields.size(), int(std::size(kImageColumns)));
        for (int i = 0; i < img.fields.size(); ++i) {
            EXPECT_EQ(img.fields.at(i).name, QString::fromLatin1(kImageColumns[i].name));
            EXPECT_EQ(img.fields.at(i).type, kImageColumns[i].type) << kImageColumns[i].name;
            EXPECT_EQ(img.fields.at(i).width, kImageColumns[i].width) << kImageColumns[i].name;
        }
        // The table's own settings stand in the first row, so an image without rows would have
        // nowhere to keep its alias or its tags.
        ASSERT_FALSE(img.rows.isEmpty());
        EXPECT_FALSE(img.alias.isEmpty())
            << "TABLE_NAME is written, so the engine never writes into an image";
        EXPECT_FALSE(img.comment.isEmpty());
        // Settings that concern the whole table are written in the first row only, so the check
        // starts at the second. Values are trimmed because character columns are padded with
        // blanks, and the message adds one to count rows from 1.
        for (int r = 1; r < img.raw.size(); ++r) {
            for (const char* f :
                 {"TABLE_NAME", "TABLE_CMT", "INDEX", "HB_ORDER", "HB_HELP", "HB_REPORT", "DOUBLFIELD",
                  "CHKTABLE", "EDITFORM", "TABLE_RULE", "TABLE_ERR", "SALDOEXPR"})
                EXPECT_TRUE(img.value(r, f).toString().trimmed().isEmpty()) << f << " in row " << r + 1;
        }
    }
}

TEST_F(DeliveredImages, ColumnsHaveSoundTypesWidthsAndCaptions)
{
    // These types have a width set by the format and not by the table, so any other number means a
    // wrongly built row. Types missing here, C, N and F, choose their width within the limits
    // checked below.
    static const QHash<QString, int> fixed{{"I", 4}, {"D", 8}, {"T", 8}, {"L", 1},
                                           {"M", 4}, {"B", 8}, {"Y", 8}, {"G", 4}};
    for (const Image& img : images()) {
        SCOPED_TRACE(img.path.toStdString());
        QSet<QString> names, captions;
        for (const ImageRow& r : img.rows) {
            // Column names are compared in upper case, so "Name" and "NAME" count as the same
            // column. Captions are compared as written.
            EXPECT_FALSE(names.contains(r.name.toUpper())) << "column twice: " << qPrintable(r.name);
            names.insert(r.name.toUpper());
            // A caption is a printout's placeholder: two columns of one table never share one.
            EXPECT_FALSE(r.caption.isEmpty()) << qPrintable(r.name);
            EXPECT_FALSE(captions.contains(r.caption)) << "caption twice: " << qPrintable(r.caption);
            captions.insert(r.caption);
            if (fixed.contains(r.type)) {
                EXPECT_EQ(r.width, fixed.value(r.type)) << qPrintable(r.name);
            } else if (r.type == "C") {
                // A character column holds at most 254 characters; longer text needs a memo.
                EXPECT_TRUE(r.width >= 1 && r.width <= 254) << qPrintable(r.name);
                EXPECT_EQ(r.decimals, 0) << qPrintable(r.name);
            } else if (r.type == "N" || r.type == "F") {
                EXPECT_TRUE(r.width >= 1 && r.width <= 20) << qPrintable(r.name);
                // The decimals are part of the width, so they must be fewer than it: width 10 with
                // 2 decimals passes, width 2 with 2 decimals does not.
                EXPECT_LT(r.decimals, r.width) << qPrintable(r.name);
            } else {
                // A type letter outside the known ones fails here, so it cannot slip through
                // without any width check.
                ADD_FAILURE() << "type " << qPrintable(r.type) << " of " << qPrintable(r.name);
            }
        }
    }
}

TEST_F(DeliveredImages, TablesHaveTheColumnsTheProgramUses)
{
    // The groups are name, type letters or "*", the optional ">=", width and decimals.
    // "NomerCard:C>=13" gives NomerCard, C, ">=", 13 and no decimals; "Summa:N.2" gives Summa, N,
    // no width and 2 decimals.
    static const QRegularExpression item(QStringLiteral("^(\\w+):([A-Z]+|\\*)(>=)?(\\d+)?(?:\\.(\\d+))?$"));
    for (const Expected& e : kTables) {
        const Image* img = byFile(QString::fromLatin1(e.database), QString::fromLatin1(e.table));
        if (!img) continue; // reported by the test of the table list
        SCOPED_TRACE(e.table);
        for (const QString& want : QString::fromLatin1(e.columns).split(' ', Qt::SkipEmptyParts)) {
            const auto m = item.match(want);
            // A failure here means a typing error in kTables, not a fault of the image.
            ASSERT_TRUE(m.hasMatch()) << qPrintable(want);
            const ImageRow* r = img->row(m.captured(1));
            if (!r) {
                ADD_FAILURE() << "no column " << qPrintable(m.captured(1));
                continue;
            }
            if (m.captured(2) != "*") {
                // The image's single letter is looked for among the allowed ones, so "CM" accepts
                // both a character column and a memo.
                EXPECT_TRUE(m.captured(2).contains(r->type))
                    << qPrintable(want) << " is " << qPrintable(r->type);
            }
            if (!m.captured(4).isEmpty()) {
                const int w = m.captured(4).toInt();
                // Without ">=" the width must be exact: "Index:C6" refuses 7, while "Index:C>=6"
                // accepts it.
                if (m.captured(3).isEmpty()) {
                    EXPECT_EQ(r->width, w) << qPrintable(want);
                } else {
                    EXPECT_GE(r->width, w) << qPrintable(want);
                }
            }
            // Decimals are always exact when given; an item without them, such as "Debet:N",
            // leaves them open.
            if (!m.captured(5).isEmpty()) {
                EXPECT_EQ(r->decimals, m.captured(5).toInt()) << qPrintable(want);
            }
        }
    }
}

TEST_F(DeliveredImages, TablesHaveTheTagsTheProgramSeeksAndOrdersBy)
{
    for (const Expected& e : kTables) {
        const Image* img = byFile(QString::fromLatin1(e.database), QString::fromLatin1(e.table));
        if (!img) continue;
        SCOPED_TRACE(e.table);
        // The command is compared as a whole, with the key column spelled as the image spells it:
        // a column ID gives "Index On ID Tag Id". Entries that list no Id column, such as PROP,
        // are held to this as well.
        EXPECT_TRUE(img->index.contains(
            QStringLiteral("Index On %1 Tag Id").arg(img->row("Id") ? img->row("Id")->name : "Id")))
            << qPrintable(img->index.join(" | "));
        for (const QString& tag : QString::fromLatin1(e.tags).split(' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(img->hasTag(tag)) << "no tag " << qPrintable(tag);
    }
}

TEST_F(DeliveredImages, EveryLinkColumnHasItsTagAndItsTable)
{
    // The captured name takes no digits, so a number at the end is dropped: IdHB_Men2 and
    // IdHB_Men5 both lead to HB_Men.
    static const QRegularExpression hbLink(QStringLiteral("^IdHB_([A-Za-z_]+?)\\d*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const Image& img : images()) {
        SCOPED_TRACE(img.path.toStdString());
        for (const ImageRow& r : img.rows) {
            const QString upper = r.name.toUpper();
            // The row's own key is no link, and the exceptions are named in notLinks. Any other
            // column that starts with these two letters is taken for a link, whatever its case.
            if (!upper.startsWith("ID") || upper == "ID" || notLinks().contains(upper)) continue;
            // Key and tag are both the column itself, spelled as in the row: "Index On IdPerson
            // Tag IdPerson".
            EXPECT_TRUE(img.index.contains(QStringLiteral("Index On %1 Tag %1").arg(r.name)))
                << "no tag on the link column " << qPrintable(r.name);
            EXPECT_TRUE(r.type == "I" || r.type == "N") << qPrintable(r.name);
            QString target;
            // The exceptions come first, because the general rule at the end would turn IdParent
            // into a table named Parent.
            if (personLinks().contains(upper)) {
                target = personLinks().value(upper);
            } else if (const auto m = hbLink.match(r.name); m.hasMatch()) {
                // The printouts show IdHB_<Name> (and IdHB_Men2 to IdHB_Men5) as the Name of that row.
                target = QStringLiteral("HB_") + m.captured(1);
            } else {
                // What follows "Id" is the alias of the target: IdPerson leads to Person and
                // IdGroups to Groups.
                target = r.name.mid(2);
            }
            const Image* t = byAlias(target);
            // The target is used right below, so a missing one ends the test at the first broken
            // link.
            ASSERT_NE(t, nullptr) << qPrintable(r.name) << " names " << qPrintable(target)
                                  << ", which has no image";
            EXPECT_TRUE(t->hasTag("Id")) << qPrintable(target);
            // A link to a handbook is shown by its Name, so the handbook must have that column;
            // other targets need only their Id tag.
            if (target.startsWith("HB_", Qt::CaseInsensitive)) {
                EXPECT_NE(t->row("Name"), nullptr) << qPrintable(target);
            }
        }
    }
}

TEST_F(DeliveredImages, HandbookSettingsAreSound)
{
    for (const Image& img : images()) {
        SCOPED_TRACE(img.path.toStdString());
        // An order is optional for a table in general, but it must name an existing tag when
        // given. The handbooks of the menu are required to have one further down.
        if (!img.hbOrder.isEmpty()) {
            EXPECT_TRUE(img.hasTag(img.hbOrder)) << qPrintable(img.hbOrder);
        }
        // The list is separated by commas and may have blanks around its items, hence the trimming
        // before the lookup.
        for (const QString& f : img.doublField.split(',', Qt::SkipEmptyParts))
            EXPECT_NE(img.row(f.trimmed()), nullptr) << "DoublField " << qPrintable(f);
        for (const QString& t : img.chkTable.split(',', Qt::SkipEmptyParts)) {
            const Image* ref = byAlias(t.trimmed());
            ASSERT_NE(ref, nullptr) << "chkTable " << qPrintable(t);
            // Each table listed must point back at this one through a column made of "Id" and this
            // alias: for HB_School the listed Person needs IdHB_School.
            EXPECT_NE(ref->row("Id" + img.alias), nullptr)
                << qPrintable(t) << " lacks Id" << qPrintable(img.alias);
        }
        // Either no form is named or the name is one plain word of letters, digits and
        // underscores, without a path or a suffix.
        EXPECT_TRUE(img.editForm.isEmpty() || img.editForm.contains(QRegularExpression("^\\w+$")));
    }
    for (const char* alias : kMenuHandbooks) {
        const Image* img = byAlias(QString::fromLatin1(alias));
        ASSERT_NE(img, nullptr) << alias;
        SCOPED_TRACE(alias);
        bool shown = false;
        for (const ImageRow& r : img->rows) {
            // A plus sign marks a column that the handbook shows. Only those need a width above
            // zero, and at least one must be marked, or the handbook would open without columns.
            if (r.hbField != "+") continue;
            shown = true;
            EXPECT_GT(r.hbWidth, 0) << qPrintable(r.name);
            // The handbook shows no password or hash.
            EXPECT_NE(r.name.toUpper(), "PASSWORD");
        }
        EXPECT_TRUE(shown) << "the handbook shows no column";
        EXPECT_FALSE(img->hbOrder.isEmpty());
    }
}

TEST_F(DeliveredImages, MaterialAndPersonCaptionsAreDistinctPlaceholders)
{
    // A resolution fills "[<caption>]" from the union of both images, identical rows merged.
    const Image* protokol = byAlias("Protokol");
    const Image* person = byAlias("Person");
    ASSERT_TRUE(protokol && person);
    // Maps each caption to the row that used it last. The pointers lead into the suite's shared
    // images, so they stay valid for the whole test.
    QHash<QString, const ImageRow*> seen;
    for (const Image* img : {protokol, person}) {
        for (const ImageRow& r : img->rows) {
            const ImageRow* other = seen.value(r.caption);
            if (other) {
                // Both tables may use one caption if the column has the same name and type in
                // each, as can happen with Id or Children. Width is not compared.
                const bool identical =
                    other->name.compare(r.name, Qt::CaseInsensitive) == 0 && other->type == r.type;
                EXPECT_TRUE(identical) << "[" << qPrintable(r.caption) << "] is both "
                                       << qPrintable(other->name) << " and " << qPrintable(r.name);
            }
            // Replacing the earlier row loses nothing: the two are either identical or already
            // reported.
            seen.insert(r.caption, &r);
        }
    }
}

TEST_F(DeliveredImages, EveryTableOfTheSharedDatabaseCanBeCarriedOver)
{
    // The month carry-over takes every table of Public and skips the rows marked in Removed.
    for (const Image& img : images()) {
        if (img.database != "Public") continue;
        SCOPED_TRACE(img.path.toStdString());
        // kTables names Removed only for MYORGAN and ENTERPR; this test demands it of the other
        // tables of Public too, such as BANK and LS. A new shared table therefore needs the column
        // even if its entry does not list it.
        const ImageRow* removed = img.row("Removed");
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(removed->type, "C");
        EXPECT_TRUE(img.hasTag("Id"));
    }
}

TEST_F(DeliveredImages, AliasesAreUniqueAndFitTheOpenedTablesList)
{
    QSet<QString> aliases;
    for (const Image& img : images()) {
        SCOPED_TRACE(img.path.toStdString());
        // Upper case is used because byAlias ignores case and returns the first match; with two
        // aliases that differ only in case, the second image could not be reached through it.
        EXPECT_FALSE(aliases.contains(img.alias.toUpper()));
        aliases.insert(img.alias.toUpper());
        // The limits count characters, not bytes. ListDefaultValue, with 16, still fits the 20
        // allowed for an alias.
        EXPECT_LE(img.alias.size(), 20);
        EXPECT_LE(img.table.size(), 25);
    }
}
