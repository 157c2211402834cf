// qxlog-cli library, run as the program itself.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/records/record_file.h"
#include "core/records/record_fixtures.h"
#include "core/records/xlsx_reader.h"
#include "run_cli.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

class LibraryCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qx-cli-library-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "more");
        Write(folder / "a.QXRec", 1, u"A0815", 100);
        Write(folder / "more/b.QXRec", 8, u"A0815", 200);
        library = (folder / "lib.sqlite").string();
    }
    void TearDown() override { fs::remove_all(folder); }
    static void Write(const fs::path& path, InstrumentTypeId type, const char16_t* number,
                      uint32_t count) {
        RecordImage image = test::MakeRecordImage(type, count);
        ParamBlock p = image.Params();
        p.SetNumber(number);
        image.SetParams(p);
        ASSERT_TRUE(WriteRecordFile(path.string(), image, type));
    }
    test::CliRun Library(std::vector<std::string> args) {
        args.insert(args.begin(), {"library", "--library", library});
        return RunCli(args);
    }

    fs::path folder;
    std::string library;
};

// A second recording of A0815 that starts 30 minutes into the first (a clock set back): the
// add, the list, its JSON and the check say so; the history holds each moment once.
TEST_F(LibraryCommand, OverlapsAreToldAndTheHistoryHoldsEachMomentOnce) {
    RecordImage late = test::MakeRecordImage(1, 100, 1489151232 + 30 * 60 + 30);
    ParamBlock p = late.Params();
    p.SetNumber(u"A0815");
    late.SetParams(p);
    ASSERT_TRUE(WriteRecordFile((folder / "late.QXRec").string(), late, 1));
    Library({"add", (folder / "a.QXRec").string()});
    test::CliRun r = Library({"add", (folder / "late.QXRec").string()});
    EXPECT_NE(r.out.find("late.QXRec: 与 QX420:A0815 的另一个记录时间重叠"), std::string::npos)
        << r.out;
    r = Library({"list"});
    EXPECT_NE(r.out.find("保留记录 1(下载),记录 2(下载)的 69 个样本不计入历史"), std::string::npos)
        << r.out;
    r = Library({"list", "--json"});
    EXPECT_NE(r.out.find("\"overlaps\": [{\"recording\": 2, \"other_live\": false, \"kept\": true"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"set_aside\": 69"), std::string::npos);
    EXPECT_NE(Library({"check"}).out.find("的 69 个样本不计入历史"), std::string::npos);
    const std::string csv = (folder / "h.csv").string();
    r = Library({"history", "QX420:A0815", "-o", csv});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("69 个样本与先加入记录库的另一个记录时间重叠"), std::string::npos)
        << r.err;
    std::ifstream in(csv);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // 100 + 31 samples numbered in time order.
    EXPECT_NE(text.find("\n131,"), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(text.find("\n132,"), std::string::npos);
}

TEST_F(LibraryCommand, AddListCheck) {
    test::CliRun r = Library({"add", (folder / "a.QXRec").string(), folder.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("a.QXRec: 已加入记录库,新样本 100 个"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("a.QXRec: 已在记录库中"), std::string::npos);
    EXPECT_NE(r.out.find("3 个文件: 加入 2 个, 已有 1 个, 失败 0 个; 新样本 300 个"),
              std::string::npos);

    std::ofstream(folder / "bad.QXRec") << "no record";
    r = Library({"add", (folder / "bad.QXRec").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("不能打开!\n不是记录文件"), std::string::npos) << r.err;

    r = Library({"list", "--model", "QX7000"});
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(test::Lines(r.out).size(), 2u) << r.out;
    EXPECT_TRUE(test::Lines(r.out)[1].starts_with("QX7000\tA0815\t测试点\t2017-03-10 21:07:12\t"));
    r = Library({"list", "--instrument", "A0815"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("QX420:A0815, QX7000:A0815"), std::string::npos) << r.err;
    EXPECT_EQ(Library({"list", "--instrument", "QX420:A0815"}).out.find("QX7000"),
              std::string::npos);
    EXPECT_EQ(Library({"list", "--instrument", "B1"}).exitCode, 1);

    fs::remove(folder / "a.QXRec");
    r = Library({"list", "--json"});
    EXPECT_NE(r.out.find("\"instrument\": \"QX420:A0815\", \"name\": \"测试点\", \"first\": "
                         "\"2017-03-10T21:07:12+08:00\""),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"state\": \"missing\""), std::string::npos);
    r = Library({"check"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("完好: 2 台仪器, 2 个记录, 300 个样本, 2 个记录文件\n缺失\t"),
              std::string::npos)
        << r.out;
}

// Two downloads of one QX420 an hour apart: one history across them, with the hour as a gap row.
TEST_F(LibraryCommand, HistoryExportsEveryRecordingWithTheGapBetween) {
    const uint32_t second = 1489151232 + 100 * 60 + 3600;
    RecordImage image = test::MakeRecordImage(1, 50, second);
    ParamBlock p = image.Params();
    p.SetNumber(u"A0815");
    image.SetParams(p);
    ASSERT_TRUE(WriteRecordFile((folder / "c.QXRec").string(), image, 1));
    ASSERT_EQ(Library({"add", folder.string()}).exitCode, 0);

    const std::string book = (folder / "h.xlsx").string();
    test::CliRun r = Library({"history", "QX420:A0815", "-o", book});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("编号:A0815 测量名:测试点  总记录数:150"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("文件:" + book + "\n导出成功!"), std::string::npos) << r.out;
    const auto rows = test::SheetCells(test::UnzipPart(book, "xl/worksheets/sheet1.xml"));
    ASSERT_EQ(rows.size(), 1u + 150u + 1u);
    EXPECT_EQ(rows[100].at(0).value, "100");
    ASSERT_EQ(rows[101].size(), 1u);
    EXPECT_EQ(rows[101].at(1).value, "间断 01:01:00");
    EXPECT_EQ(rows[102].at(0).value, "101");
    const auto settings = test::SheetCells(test::UnzipPart(book, "xl/worksheets/sheet2.xml"));
    int spans = 0;
    for (const auto& row : settings)
        spans += row.count(0) && row.at(0).value == "记录时段";
    EXPECT_EQ(spans, 2);

    // A day that holds only the second recording, as CSV.
    const std::string csv = (folder / "h.csv").string();
    r = Library(
        {"history", "QX420:A0815", "--from", "2017-03-11", "--to", "2017-03-11", "-o", csv});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(csv);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find(",,\r\n"), std::string::npos) << text;

    EXPECT_EQ(Library({"history", "A0815", "-o", csv}).exitCode, 2);  // two models carry it
    EXPECT_EQ(Library({"history", "B1", "-o", csv}).exitCode, 1);
    EXPECT_EQ(Library({"history", "QX420:A0815"}).exitCode, 2);
    EXPECT_EQ(Library({"history", "QX420:A0815", "-o", (folder / "h").string()}).exitCode, 2);
}

TEST_F(LibraryCommand, DamagedNewerMissing) {
    EXPECT_EQ(Library({"list"}).exitCode, 1);
    EXPECT_FALSE(fs::exists(library));  // listing makes no library
    EXPECT_EQ(Library({}).exitCode, 2);
    EXPECT_EQ(Library({"list", "--from", "2017-03-10"}).exitCode, 2);

    ASSERT_EQ(Library({"add", folder.string()}).exitCode, 0);
    std::string bytes;
    {
        std::ifstream in(library, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes.resize(bytes.size() / 2);
    std::ofstream(library, std::ios::binary | std::ios::trunc) << bytes;
    test::CliRun r = Library({"list"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("已损坏"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("qxlog-cli library rebuild"), std::string::npos);
    r = Library({"rebuild", folder.string()});
    EXPECT_EQ(r.exitCode, 1);  // what only the damaged library held would be lost
    EXPECT_NE(r.err.find("--drop-missing"), std::string::npos) << r.err;
    r = Library({"rebuild", "--drop-missing", folder.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("已从记录文件重建,原来的记录库保存为"), std::string::npos) << r.out;
    EXPECT_EQ(test::Lines(Library({"list"}).out).size(), 3u);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version=9", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    r = RunCli({"--lang", "en", "library", "--library", library, "add", folder.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("was made by a newer program (format 9)"), std::string::npos) << r.err;
}

// A run whose bytes hold one sample of the hundred its row says: check names its recording and
// says how to mend it; a history and a comparison leave it out, say so and do not succeed.
TEST_F(LibraryCommand, ADamagedRunIsToldAndNeverExportedAsASuccess) {
    ASSERT_EQ(Library({"add", (folder / "a.QXRec").string()}).exitCode, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE runs SET samples = substr(samples, 1, 4) WHERE first_time ="
                           " (SELECT max(first_time) FROM runs)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    test::CliRun r = Library({"check"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("QX420:A0815 的记录 1 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("个样本的数据不全,没有使用"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("qxlog-cli library rebuild"), std::string::npos);

    const std::string csv = (folder / "h.csv").string();
    r = Library({"history", "A0815", "-o", csv});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("个样本的数据不全,没有使用"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("但缺少记录库中已损坏的"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("导出成功"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(csv));  // with the samples that are sound

    r = Library({"compare", "A0815", "--series", "temp", "-o", (folder / "c.csv").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("对比没有用记录库中已损坏的"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("导出成功"), std::string::npos) << r.out;
}

// Two loggers started ten minutes apart, a third of another model with the same number as the
// first: compared by number and by MODEL:NUMBER, in figures, JSON and an aligned CSV.
TEST_F(LibraryCommand, Compare) {
    const fs::path more = folder / "compare";
    fs::create_directories(more);
    Write(more / "b.QXRec", 1, u"B0002", 100);
    RecordImage late = test::MakeRecordImage(1, 100, 1489151232 + 600);
    ParamBlock p = late.Params();
    p.SetNumber(u"C0003");
    late.SetParams(p);
    ASSERT_TRUE(WriteRecordFile((more / "c.QXRec").string(), late, 1));
    ASSERT_EQ(Library({"add", folder.string()}).exitCode, 0);

    const std::string csv = (folder / "out.csv").string();
    test::CliRun r = Library({"compare", "QX420:A0815", "C0003", "--series", "temp", "-o", csv});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\n仪器\t型号\t样本数\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nA0815 测试点\tQX420\t100\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nC0003 测试点\tQX420\t100\t"), std::string::npos) << r.out;
    std::ifstream in(csv);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line, '\n');)
        rows.push_back(line.substr(0, line.size() - 1));  // without the CR
    // 100 samples each, 10 minutes apart: 110 grid times; the first has no C0003 sample.
    ASSERT_EQ(rows.size(), 111u);
    EXPECT_NE(rows[0].find("A0815 测试点(℃)"), std::string::npos) << rows[0];
    EXPECT_TRUE(rows[1].ends_with(",")) << rows[1];
    EXPECT_FALSE(rows[11].ends_with(",")) << rows[11];

    r = Library({"compare", "B0002", "C0003", "--series", "temp", "--json", "--limit", ",30"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("{")) << r.out;
    EXPECT_NE(r.out.find("\"label\": \"B0002 测试点\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"largest_spread\""), std::string::npos);

    // Limits at the ends of what a temperature can show pass, a step past them does not.
    EXPECT_EQ(Library({"compare", "B0002", "--series", "temp", "--limit", "-40,369.5"}).exitCode,
              0);
    for (const char* limit : {"-40.1,", ",369.6", "8,2", "a,2", ","})
        EXPECT_EQ(Library({"compare", "B0002", "--series", "temp", "--limit", limit}).exitCode, 2)
            << limit;
    EXPECT_EQ(Library({"compare", "B0002", "C0003"}).exitCode, 2);  // no --series
    EXPECT_EQ(Library({"compare", "B0002", "B0002", "--series", "temp"}).exitCode, 2);
    EXPECT_EQ(Library({"compare", "A0815", "--series", "temp"}).exitCode, 2);  // two models
    EXPECT_EQ(Library({"compare", "Z9", "--series", "temp"}).exitCode, 1);
    r = Library({"compare", "B0002", "--series", "co2"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("B0002 测试点 没有"), std::string::npos) << r.err;
    EXPECT_EQ(Library({"compare", "B0002", "--series", "temp", "-o", "noext"}).exitCode, 2);
    EXPECT_FALSE(fs::exists("noext"));
}

// A tab or a line break in a crafted file's number or name never breaks a tab-separated line;
// a named pipe is refused at once instead of waiting for a writer.
TEST_F(LibraryCommand, CraftedTextsKeepTheirLinesAndAPipeIsRefused) {
    RecordImage image = test::MakeRecordImage(1, 50);
    ParamBlock p = image.Params();
    p.SetNumber(u"T\tAB");
    p.SetName(u"x\ny\tz");
    image.SetParams(p);
    const std::string crafted = (folder / "more" / "crafted\tname.QXRec").string();
    ASSERT_TRUE(WriteRecordFile(crafted, image, 1));
    ASSERT_EQ(Library({"add", crafted}).exitCode, 0);
    test::CliRun r = Library({"list", "--files"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = test::Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;  // titles, the recording, its file
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\t'), 8) << lines[0];
    EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), '\t'), 8) << lines[1];
    EXPECT_TRUE(lines[1].starts_with("QX420\tT AB\tx y z\t2017-03-10 21:07:12\t")) << lines[1];
    EXPECT_EQ(std::count(lines[2].begin(), lines[2].end(), '\t'), 1) << lines[2];
    r = Library({"compare", "QX420:T\tAB", "--series", "temp"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& line : test::Lines(r.out))
        EXPECT_EQ(line.find("x\ny"), std::string::npos) << line;
    EXPECT_NE(r.out.find("\nT AB x y z\tQX420\t50\t"), std::string::npos) << r.out;

    const fs::path pipe = folder / "pipe.QXRec";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    r = Library({"add", pipe.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("不是普通文件"), std::string::npos) << r.err;
}

// A library on a server whose connection string carries a password: adding, listing, checking
// and failing to connect never print it.
TEST_F(LibraryCommand, AServerLibraryNeverPrintsItsPassword) {
    const char* server = std::getenv("QX_TEST_PG");
    ASSERT_TRUE(server && *server) << "QX_TEST_PG is not set: run the tests through ctest, which "
                                      "starts a PostgreSQL server for them";
    const std::string schema = "cli" + std::to_string(::getpid());
    PGconn* conn = PQconnectdb(server);
    PQclear(PQexec(conn, ("CREATE SCHEMA IF NOT EXISTS " + schema).c_str()));
    PQfinish(conn);
    library = std::string(server) + "&password=Secr3t-pw&options=-csearch_path%3D" + schema;
    const std::vector<std::vector<std::string>> commands = {
        {"add", folder.string()}, {"list", "--json"}, {"list"}, {"check"}};
    for (const auto& command : commands) {
        const test::CliRun r = Library(command);
        EXPECT_EQ(r.exitCode, 0) << command[0] << ": " << r.err;
        EXPECT_EQ((r.out + r.err).find("Secr3t"), std::string::npos) << r.out << r.err;
    }
    EXPECT_NE(Library({"list"}).out.find("A0815"), std::string::npos);
    library = "postgresql://qx:Secr3t-pw@/qx?host=" + (folder / "nowhere").string();
    const test::CliRun r = Library({"list"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("postgresql://qx:***@/qx"), std::string::npos) << r.err;
    EXPECT_EQ((r.out + r.err).find("Secr3t"), std::string::npos) << r.err;
}

// A folder named in GB18030 (冷库), on either engine: every file added, the path listed as the
// file system names it, and --json still valid UTF-8 with the path's bytes beside it.
TEST_F(LibraryCommand, AFolderNameThatIsNotUtf8) {
    const fs::path cold = folder / "\xC0\xE4\xBF\xE2";
    fs::create_directories(cold);
    Write(cold / "z.QXRec", 4, u"Z1", 10);
    const std::string hex = [&] {
        std::string h;
        char buf[3];
        for (const unsigned char c : (cold / "z.QXRec").string()) {
            std::snprintf(buf, sizeof buf, "%02x", c);
            h += buf;
        }
        return h;
    }();
    const char* server = std::getenv("QX_TEST_PG");
    ASSERT_TRUE(server && *server) << "QX_TEST_PG is not set: run the tests through ctest";
    const std::string schema = "cold" + std::to_string(::getpid());
    PGconn* conn = PQconnectdb(server);
    PQclear(PQexec(conn, ("CREATE SCHEMA IF NOT EXISTS " + schema).c_str()));
    PQfinish(conn);
    for (const std::string& location :
         {library, std::string(server) + "&options=-csearch_path%3D" + schema}) {
        library = location;
        test::CliRun r = Library({"add", folder.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("3 个文件: 加入 3 个, 已有 0 个, 失败 0 个"), std::string::npos)
            << r.out;
        r = Library({"list", "--files"});
        EXPECT_NE(r.out.find((cold / "z.QXRec").string()), std::string::npos) << r.out;
        r = Library({"list", "--json"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.find("\xC0\xE4"), std::string::npos) << "raw bytes in the JSON";
        EXPECT_NE(r.out.find("\\ufffd\\ufffd\\ufffd\\ufffd/z.QXRec\", \"path_hex\": \"" + hex +
                             "\", \"state\": \"present\""),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("a.QXRec\", \"path_hex"), std::string::npos) << "only where needed";
    }
}

TEST_F(LibraryCommand, GlobalLibrarySettingsAndSync) {
    const std::string local = (folder / "local.sqlite").string();
    EXPECT_EQ(RunCli({"--library", local, "library", "add", folder.string()}).exitCode, 0);
    fs::remove(folder / "a.QXRec");  // sync reads the library, not the record files
    test::CliRun r = Library({"sync", "--from", local});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("a.QXRec: 已发送, 新样本 100 个\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("查看了 2 个记录: 发送了 2 个, 服务器已有 0 个, 失败 0 个; 记录文件 2 个, "
                         "新样本 300 个"),
              std::string::npos);
    r = RunCli({"--library", library, "library", "sync", "--from", local});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("发送了 0 个"), std::string::npos) << r.out;
    // A command's own --library wins over the global one.
    r = RunCli({"--library", local + ".none", "library", "--library", library, "list"});
    EXPECT_EQ(test::Lines(r.out).size(), 3u) << r.err;
    std::ofstream(folder / "not.sqlite") << "no library";
    r = RunCli({"--library", (folder / "not.sqlite").string(), "library", "sync", "--from", local});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("不是记录库"), std::string::npos) << r.err;

    // The settings' Database=, refused with a password in it.
    fs::create_directories(folder / "config/Vornak");
    const auto withSettings = [&](const std::string& database) {
        std::ofstream(folder / "config/Vornak/QX_CHN.conf")
            << "[Workspace]\nLanguage=zh\n[Library]\nDatabase=" << database << "\n";
        return test::RunShell("XDG_CONFIG_HOME=" + test::ShellQuote((folder / "config").string()) +
                              " " + test::ShellQuote(QXLOG_CLI) + " library list");
    };
    r = withSettings(library);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(test::Lines(r.out).size(), 3u) << r.out;
    r = withSettings("postgresql://qx:secret@db.site/qx");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("~/.pgpass"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace qx
