// The record library on a PostgreSQL server: connection strings and what is shown of them,
// what the program refuses or cannot reach, names that look like SQL, and a newer format.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "core/library/library_location.h"
#include "core/library/library_rebuild.h"
#include "core/library/library_texts.h"
#include "core/library/server_location.h"
#include "core/records/derived_series.h"
#include "core/records/record_set.h"
#include "library_fixture.h"

namespace qx {
namespace {

using test::TempFolder;
using test::WriteRecord;

// The first value of a statement on the server, as text ("" for none).
std::string Sql(const std::string& location, const std::string& sql) {
    PGconn* conn = PQconnectdb(location.c_str());
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    EXPECT_TRUE(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        << sql << ": " << PQerrorMessage(conn);
    std::string value = status == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(conn);
    return value;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ServerLocation, PasswordsAreNeverShown) {
    const struct {
        const char* location;
        const char* shown;
    } cases[] = {
        {"postgresql://lab:s3cr%40t@db.site:5432/qx?sslmode=verify-full",
         "postgresql://lab:***@db.site:5432/qx?sslmode=verify-full"},
        {"postgres://lab:p@ss@db.site/qx", "postgres://lab:***@db.site/qx"},
        {"postgresql://db.site/qx?user=lab&password=s3cret&sslmode=require",
         "postgresql://db.site/qx?user=lab&password=***&sslmode=require"},
        {"POSTGRESQL://db/qx?PASSWORD=x&sslpassword=y",
         "POSTGRESQL://db/qx?PASSWORD=***&sslpassword=***"},
        {"postgresql://lab@db.site/qx", "postgresql://lab@db.site/qx"},
        {"host=db.site dbname=qx password = 's3 \\'c' user=lab",
         "host=db.site dbname=qx password = *** user=lab"},
        {"host=db password=abc", "host=db password=***"},
        {"/home/lab/QXLibrary.sqlite", "/home/lab/QXLibrary.sqlite"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RedactedLocation(c.location), c.shown) << c.location;
    EXPECT_TRUE(IsServerLocation("Postgres://x"));
    EXPECT_FALSE(IsServerLocation("postgresq://x"));
    EXPECT_FALSE(IsServerLocation("/tmp/postgresql://x"));
}

// A server that takes the connection and never answers (a network that swallows it) is given
// up after the time PGCONNECT_TIMEOUT says, which the program's own limit does not override.
TEST(ServerLocation, AServerThatNeverAnswersIsGivenUp) {
    test::TempFolder dir;
    const std::string socketPath = dir / ".s.PGSQL.5432";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::setenv("PGCONNECT_TIMEOUT", "2", 1);
    const auto start = std::chrono::steady_clock::now();
    const OpenedLibrary opened =
        OpenLibrary("postgresql:///qx?host=" + dir.str() + "&user=qx", LibraryOpen::kExisting);
    const auto waited = std::chrono::steady_clock::now() - start;
    ::unsetenv("PGCONNECT_TIMEOUT");
    ::close(listener);
    EXPECT_FALSE(opened.library);
    EXPECT_FALSE(opened.message.empty());
    EXPECT_LT(waited, std::chrono::seconds(8));
}

class ServerLibrary : public ::testing::Test {
  protected:
    TempFolder home, files;
    std::string server = test::TestServer();
    std::string location = test::ServerLibrary(home.str());
};

TEST_F(ServerLibrary, WhatCannotBeReachedOrUsedIsSaidWithoutThePassword) {
    ASSERT_FALSE(server.empty());
    const std::string host =
        server.substr(server.find("host=") + 5,
                      server.find('&', server.find("host=")) - server.find("host=") - 5);
    TempFolder empty;  // a socket folder where no server listens
    const struct {
        std::string location;
        LibraryFault fault;
    } cases[] = {
        {"postgresql://qx:Pa55word@/qx?host=" + empty.str(), LibraryFault::kUnreachable},
        {"postgresql://nobody:Pa55word@/qx?host=" + host, LibraryFault::kLoginRefused},
        {"postgresql://qx:Pa55word@/no_such_db?host=" + host, LibraryFault::kNoDatabase},
        {"postgresql://qx:Pa55word@/qx?host=" + host + "&bogus=1", LibraryFault::kFailed},
        {"postgresql://qx@/qx?host=" + host + "&password=Pa55word&bogus=1", LibraryFault::kFailed},
        // libpq quotes what it cannot read
        {"postgresql://qx:Pa55word%zz@/qx?host=" + host, LibraryFault::kFailed},
        {"postgresql://qx@/qx?host=" + host + "&password=Pa55word%zz", LibraryFault::kFailed},
    };
    for (const auto& c : cases) {
        for (LibraryOpen mode : {LibraryOpen::kExisting, LibraryOpen::kCreate}) {
            const OpenedLibrary opened = OpenLibrary(c.location, mode);
            EXPECT_FALSE(opened.library);
            EXPECT_EQ(opened.error.fault, c.fault) << c.location << ": " << opened.error.detail;
            for (const std::string& text : {opened.message, opened.error.detail})
                EXPECT_EQ(text.find("Pa55word"), std::string::npos) << text;
            EXPECT_NE(opened.message.find("***"), std::string::npos) << opened.message;
        }
    }
    // Downloads that cannot be added say so without it either; a rebuild is refused.
    const std::string record = WriteRecord(files / "r.QXRec", 1, 10);
    const SavedRecordAdded added =
        AddSavedRecord(cases[0].location, record, files / "local.sqlite");
    EXPECT_TRUE(added.pending);
    EXPECT_EQ(added.notice.find("Pa55word"), std::string::npos) << added.notice;
    EXPECT_EQ(NotAddedMessage(added.result).find("Pa55word"), std::string::npos);
    const RebuildResult rebuilt = RebuildLibrary(cases[1].location, std::vector{record});
    EXPECT_FALSE(rebuilt.ok);
    EXPECT_EQ(rebuilt.message.find("Pa55word"), std::string::npos);
}

TEST_F(ServerLibrary, AnEmptyDatabaseIsALibraryOnlyWhenMade) {
    EXPECT_EQ(OpenLibrary(location, LibraryOpen::kExisting).error.fault, LibraryFault::kMissing);
    EXPECT_EQ(Sql(location, "SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"),
              "0");
    ASSERT_TRUE(OpenLibrary(location, LibraryOpen::kCreate).library);
    EXPECT_TRUE(OpenLibrary(location, LibraryOpen::kExisting).library);
    EXPECT_EQ(
        Sql(location, "SELECT string_agg(format::text, ',' ORDER BY format) FROM library_format"),
        "1,2,3,4,5");

    // The shipped scripts run by hand make the same library.
    const std::string byHand = test::ServerLibrary(files.str());
    for (int step = 1; step <= kLibraryFormatVersion; ++step)
        Sql(byHand,
            ReadFile(std::string(QX_SQL_DIR) + "/qxlog-library-" + std::to_string(step) + ".sql"));
    OpenedLibrary opened = OpenLibrary(byHand, LibraryOpen::kExisting);
    ASSERT_TRUE(opened.library) << opened.message;
    EXPECT_EQ(opened.library->AddRecordFile(WriteRecord(files / "a.QXRec", 1, 10)).added, 10);
}

TEST_F(ServerLibrary, ANewerFormatIsRefusedAndLeftUntouched) {
    {
        OpenedLibrary opened = OpenLibrary(location, LibraryOpen::kCreate);
        ASSERT_TRUE(opened.library) << opened.message;
        ASSERT_EQ(opened.library->AddRecordFile(WriteRecord(files / "a.QXRec", 1, 100)).added, 100);
    }
    const int newer = kLibraryFormatVersion + 1;
    Sql(location, "INSERT INTO library_format(format) VALUES (" + std::to_string(newer) + ")");
    const std::string before = Sql(location,
                                   "SELECT (SELECT count(*) FROM runs) || '/' ||"
                                   " (SELECT count(*) FROM files) || '/' ||"
                                   " (SELECT count(*) FROM library_format)");
    for (LibraryOpen mode : {LibraryOpen::kExisting, LibraryOpen::kCreate}) {
        const OpenedLibrary opened = OpenLibrary(location, mode);
        ASSERT_FALSE(opened.library);
        EXPECT_EQ(opened.error.fault, LibraryFault::kNewer);
        EXPECT_EQ(opened.error.version, newer);
        EXPECT_NE(opened.message.find("(格式 " + std::to_string(newer) + ")"), std::string::npos)
            << opened.message;
    }
    EXPECT_TRUE(
        AddSavedRecord(location, WriteRecord(files / "b.QXRec", 2, 100), files / "local.sqlite")
            .pending);
    EXPECT_EQ(Sql(location,
                  "SELECT (SELECT count(*) FROM runs) || '/' || (SELECT count(*) FROM files) ||"
                  " '/' || (SELECT count(*) FROM library_format)"),
              before);
}

TEST_F(ServerLibrary, ALostConnectionIsMadeAgainAndAWriteItCutLeavesNothing) {
    const std::string named = location + "&application_name=qx_lost";
    const auto cut = [&] {
        Sql(server,
            "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
            " WHERE application_name = 'qx_lost'");
    };
    OpenedLibrary opened = OpenLibrary(named, LibraryOpen::kCreate);
    ASSERT_TRUE(opened.library) << opened.message;
    RecordLibrary& library = *opened.library;
    ASSERT_EQ(library.AddRecordFile(WriteRecord(files / "a.QXRec", 1, 100)).added, 100);
    cut();
    std::vector<RecordingEntry> list;
    EXPECT_TRUE(library.List({}, list)) << library.Error().detail;
    EXPECT_EQ(list.size(), 1u);

    // Cut after the samples of b are written, before they are committed.
    const std::string b = WriteRecord(files / "b.QXRec", 1, 200, 1489151232, 60, 0,
                                      [](ParamBlock& p) { p.SetNumber(u"B"); });
    library.SetHooks({[&](const std::string& path) {
        if (path == b) cut();
    }});
    const AddResult failed = library.AddRecordFile(b);
    EXPECT_EQ(failed.status, AddStatus::kFailed);
    library.SetHooks({});
    EXPECT_EQ(Sql(location, "SELECT count(*) FROM instruments"), "1");
    EXPECT_EQ(library.AddRecordFile(b).added, 200);
    LibraryCheck check;
    ASSERT_TRUE(library.Check(check));
    EXPECT_TRUE(check.problems.empty());
    EXPECT_EQ(check.samples, 300);
}

TEST_F(ServerLibrary, AWriteWithAFailedStatementIsNeverCommitted) {
    LibraryError error;
    auto store =
        PostgresLibraryStore::Open(location, PostgresLibraryStore::OpenMode::kCreate, &error);
    ASSERT_TRUE(store) << error.detail;
    LibraryId instrument = 0;
    ASSERT_TRUE(store->BeginWrite({4, "C1"}, instrument));
    LibraryFile file;
    file.recording = 999999;  // no such recording
    file.path = "/x.QXRec";
    LibraryId id = 0;
    EXPECT_FALSE(store->AddFile(file, id));
    // The server answers the COMMIT of the failed transaction with ROLLBACK.
    EXPECT_FALSE(store->Commit());
    EXPECT_EQ(store->Error().fault, LibraryFault::kFailed);
    std::vector<LibraryInstrument> instruments;
    ASSERT_TRUE(store->Instruments(instruments));
    EXPECT_TRUE(instruments.empty());
}

// A refusal by the server is said as one, saying which, and stops an add of many files.
TEST_F(ServerLibrary, ARefusalIsSaidAsSuch) {
    ASSERT_TRUE(OpenLibrary(location, LibraryOpen::kCreate).library);
    Sql(server,
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lab_none') THEN"
        " CREATE ROLE lab_none LOGIN; END IF; END $$");
    std::string none = location;
    none.replace(none.find("user=qx"), 7, "user=lab_none");
    const std::vector<std::string> paths = {WriteRecord(files / "a.QXRec", 4, 10),
                                            WriteRecord(files / "b.QXRec", 4, 10, 1489151232, 60, 0,
                                                        [](ParamBlock& p) { p.SetNumber(u"B"); })};
    // A library in a schema the login may not use is refused, not missing.
    OpenedLibrary hidden = OpenLibrary(none, LibraryOpen::kExisting);
    ASSERT_FALSE(hidden.library);
    EXPECT_EQ(hidden.error.fault, LibraryFault::kRefused);
    EXPECT_NE(hidden.message.find("拒绝了这个操作: 这个登录没有所需的权限"), std::string::npos)
        << hidden.message;
    EXPECT_NE(hidden.error.detail.find("permission denied for schema"), std::string::npos);
    // A login that may read but not write: the first file is refused, the rest not tried.
    const std::string schema = Sql(location, "SELECT current_schema()");
    Sql(location, "GRANT USAGE ON SCHEMA " + schema +
                      " TO lab_none; GRANT SELECT ON ALL TABLES IN"
                      " SCHEMA " +
                      schema + " TO lab_none");
    {
        OpenedLibrary opened = OpenLibrary(none, LibraryOpen::kExisting);
        ASSERT_TRUE(opened.library) << opened.message;
        const std::vector<AddResult> results = opened.library->AddPaths(paths);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(opened.library->Error().fault, LibraryFault::kRefused);
        EXPECT_NE(results[0].message.find("拒绝了这个操作: 这个登录没有所需的权限"),
                  std::string::npos)
            << results[0].message;
    }
    Sql(location, "ALTER TABLE files RENAME COLUMN conflicts TO c");
    OpenedLibrary opened = OpenLibrary(location, LibraryOpen::kExisting);
    ASSERT_TRUE(opened.library);
    const AddResult r = opened.library->AddRecordFile(paths[0]);
    EXPECT_EQ(r.status, AddStatus::kFailed);
    EXPECT_EQ(opened.library->Error().fault, LibraryFault::kLacking);
    EXPECT_NE(r.message.find("数据库缺少程序需要的表、列或函数"), std::string::npos) << r.message;
    EXPECT_NE(r.reason.find("conflicts"), std::string::npos) << r.reason;
}

TEST_F(ServerLibrary, NamesAndNumbersThatLookLikeSqlAreKeptAsText) {
    OpenedLibrary opened = OpenLibrary(location, LibraryOpen::kCreate);
    ASSERT_TRUE(opened.library) << opened.message;
    // At most 10 and 18 characters.
    const std::u16string number = u"A'1\";--\\$1";
    const std::u16string name = u"');DELETE FROM files";
    const std::string path = WriteRecord(files / "it's; DROP TABLE files.QXRec", 1, 50, 1489151232,
                                         60, 0, [&](ParamBlock& p) {
                                             p.SetNumber(number);
                                             p.SetName(name);
                                         });
    const AddResult added = opened.library->AddRecordFile(path);
    ASSERT_EQ(added.status, AddStatus::kAdded) << added.message << " " << added.reason;
    std::vector<LibraryInstrument> instruments;
    ASSERT_TRUE(opened.library->Instruments(instruments));
    ASSERT_EQ(instruments.size(), 1u);
    std::vector<RecordingEntry> list;
    ASSERT_TRUE(opened.library->List({}, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].files.at(0).file.path, path);
    EXPECT_EQ(instruments[0].key.number, Sql(location, "SELECT number FROM instruments"));
    EXPECT_EQ(list[0].recording.name, Sql(location, "SELECT name FROM recordings"));
    EXPECT_EQ(list[0].recording.name, instruments[0].names.at(0));
    EXPECT_EQ(instruments[0].key.number, "A'1\";--\\$1");
    EXPECT_EQ(list[0].recording.name, "');DELETE FROM fil");
    EXPECT_EQ(Sql(location, "SELECT count(*) FROM files"), "1");
    EXPECT_EQ(Sql(location, "SELECT sum(count) FROM runs"), "50");
}

// Runs a statement as whoever location logs in as; the SQLSTATE of its failure, "" on success.
std::string Refusal(const std::string& location, const std::string& sql) {
    PGconn* conn = PQconnectdb(location.c_str());
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult* r = PQexec(conn, sql.c_str());
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    std::string refused = state ? state : "";
    PQclear(r);
    PQfinish(conn);
    return refused;
}

std::vector<std::vector<std::string>> Rows(const std::string& location, const std::string& sql) {
    PGconn* conn = PQconnectdb(location.c_str());
    PGresult* r = PQexec(conn, sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(conn);
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(PQntuples(r)));
    for (int i = 0; i < PQntuples(r); ++i) {
        for (int j = 0; j < PQnfields(r); ++j)
            rows[static_cast<size_t>(i)].push_back(PQgetvalue(r, i, j));
    }
    PQclear(r);
    PQfinish(conn);
    return rows;
}

TEST_F(ServerLibrary, TheRolesReadAndWriteWhatTheyMayAndTheViewsGiveEveryReading) {
    // A recording of three samples of three quantities, and one of two samples of another
    // instrument a day later.
    const std::string record = WriteRecord(files / "a.QXRec", 1, 3, 1489151232, 60);
    const std::string later = WriteRecord(files / "b.QXRec", 4, 2, 1489151232 + 86400, 300, 0,
                                          [](ParamBlock& p) { p.SetNumber(u"B2"); });
    {
        OpenedLibrary opened = OpenLibrary(location, LibraryOpen::kCreate);
        ASSERT_TRUE(opened.library) << opened.message;
        ASSERT_EQ(opened.library->AddRecordFile(record).added, 3);
    }
    // The roles script, twice: the second run changes nothing and does not fail.
    const std::string roles = ReadFile(std::string(QX_SQL_DIR) + "/qxlog-library-roles.sql");
    ASSERT_FALSE(roles.empty());
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(Refusal(location, roles), "");
    Sql(server,
        "DO $$ BEGIN"
        " IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lab_reader') THEN"
        "  CREATE ROLE lab_reader LOGIN IN ROLE qxlog_reader; END IF;"
        " IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lab_writer') THEN"
        "  CREATE ROLE lab_writer LOGIN IN ROLE qxlog_writer; END IF; END $$");
    const auto as = [&](const char* user) {
        std::string l = location;
        return l.replace(l.find("user=qx"), 7, std::string("user=") + user);
    };
    const std::string reader = as("lab_reader"), writer = as("lab_writer");

    // The writer adds through the program: its lock, COPY and the renewed totals.
    {
        OpenedLibrary opened = OpenLibrary(writer, LibraryOpen::kCreate);
        ASSERT_TRUE(opened.library) << opened.message;
        const AddResult added = opened.library->AddRecordFile(later);
        EXPECT_EQ(added.added, 2) << added.message << " " << added.reason;
        EXPECT_EQ(opened.library->AddRecordFile(record).status, AddStatus::kKnown);
    }
    // The reader browses, and is refused any change, through the program or not.
    {
        OpenedLibrary opened = OpenLibrary(reader, LibraryOpen::kExisting);
        ASSERT_TRUE(opened.library) << opened.message;
        std::vector<RecordingEntry> list;
        ASSERT_TRUE(opened.library->List({}, list));
        EXPECT_EQ(list.size(), 2u);
        const AddResult refused = opened.library->AddRecordFile(WriteRecord(
            files / "c.QXRec", 4, 5, 1489151232, 60, 0, [](ParamBlock& p) { p.SetNumber(u"C"); }));
        EXPECT_EQ(refused.status, AddStatus::kFailed);
    }
    for (const char* change :
         {"INSERT INTO instrument_names(instrument, name) SELECT id, 'x' FROM instruments",
          "UPDATE recordings SET name = 'x'", "DELETE FROM conflicts", "TRUNCATE runs",
          "CREATE TABLE mine(x int)", "DROP VIEW readings"}) {
        EXPECT_NE(Refusal(reader, change), "") << change;
    }
    for (const char* change :
         {"DELETE FROM files", "TRUNCATE runs", "CREATE TABLE mine(x int)",
          "ALTER TABLE runs ADD COLUMN x int", "DROP VIEW readings",
          "UPDATE instruments SET number = 'ZZ'", "UPDATE instruments SET model = 2",
          "UPDATE recordings SET name = 'x'", "UPDATE recordings SET start_time = 0",
          "UPDATE recordings SET settings = 'x'", "UPDATE files SET path = 'x'",
          "UPDATE runs SET count = 1", "DROP TRIGGER recording_totals_of_runs ON recordings"}) {
        EXPECT_EQ(Refusal(writer, change), "42501") << change;
    }
    // The totals a writer renews stay those of the recording's runs.
    const std::string totals =
        "SELECT string_agg(samples || ' ' || first_time || ' ' ||"
        " last_time, ',' ORDER BY id) FROM recordings";
    const std::string before = Sql(location, totals);
    EXPECT_EQ(before, "3 1489151232 1489151352,2 1489237632 1489237932");
    EXPECT_EQ(Refusal(writer, "UPDATE recordings SET samples = 0, first_time = 0, last_time = 0"),
              "");
    EXPECT_EQ(Sql(location, totals), before);
    EXPECT_EQ(Sql(location, "SELECT count(*) FROM instruments"), "2");

    // Every reading, as the record file decodes it.
    std::map<std::string, float> expected;
    {
        auto image = std::make_unique<RecordImage>();
        auto set = std::make_unique<RecordSet>();
        ASSERT_TRUE(OpenRecordFile(record, *image, *set).ok);
        const RecordUnits units = RecordUnitsOf(set->Params().UnitByte(), 1);
        for (int k = 0; k < set->count; ++k) {
            const SeriesValues v = ComputeSeries(set->rows[static_cast<size_t>(k)], units);
            for (int series : SeriesList(1)) {
                expected[std::to_string(1489151232 + 60 * k) + " QX0001 " + units.ids[series] +
                         " " + units.units[series]] = v[static_cast<size_t>(series)];
            }
        }
    }
    ASSERT_GE(expected.size(), 6u);
    for (const char* user : {"lab_reader", "qx"}) {
        std::map<std::string, float> got;
        for (const auto& row :
             Rows(as(user),
                  "SELECT extract(epoch FROM time)::bigint || ' ' || instrument || ' ' ||"
                  " quantity || ' ' || unit, value FROM readings"
                  " WHERE instrument = 'QX0001'"))
            got[row.at(0)] = std::strtof(row.at(1).c_str(), nullptr);
        EXPECT_EQ(got, expected) << user;
    }
    // Both ends of a time range are in it; the run of the other instrument is not.
    EXPECT_EQ(Sql(reader,
                  "SELECT count(*) FROM readings_between(to_timestamp(1489151232 + 60),"
                  " to_timestamp(1489151232 + 120))"),
              std::to_string(2 * SeriesList(1).size()));
    EXPECT_EQ(Sql(reader,
                  "SELECT count(*) FROM readings_between(to_timestamp(1489151232 + 61),"
                  " to_timestamp(1489151232 + 86400))"),
              std::to_string(SeriesList(1).size() + 1));
    EXPECT_EQ(Sql(reader, "SELECT count(*) FROM readings"),
              std::to_string(3 * SeriesList(1).size() + 2));
}

}  // namespace
}  // namespace qx
