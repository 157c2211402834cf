// The record library on a PostgreSQL server: connection strings and what is shown of them,
// what the program refuses or cannot reach, names that look like SQL, and a newer format.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "core/library/library_location.h"
#include "core/library/library_rebuild.h"
#include "core/library/library_texts.h"
#include "core/library/server_location.h"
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
    const AddResult added = AddSavedRecord(cases[0].location, record);
    EXPECT_EQ(added.status, AddStatus::kFailed);
    EXPECT_EQ(NotAddedMessage(added).find("Pa55word"), std::string::npos);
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
    EXPECT_EQ(Sql(location, "SELECT string_agg(format::text, ',') FROM library_format"), "1");
}

TEST_F(ServerLibrary, ANewerFormatIsRefusedAndLeftUntouched) {
    {
        OpenedLibrary opened = OpenLibrary(location, LibraryOpen::kCreate);
        ASSERT_TRUE(opened.library) << opened.message;
        ASSERT_EQ(opened.library->AddRecordFile(WriteRecord(files / "a.QXRec", 1, 100)).added, 100);
    }
    Sql(location, "INSERT INTO library_format(format) VALUES (2)");
    const std::string before = Sql(location,
                                   "SELECT (SELECT count(*) FROM runs) || '/' ||"
                                   " (SELECT count(*) FROM files) || '/' ||"
                                   " (SELECT count(*) FROM library_format)");
    for (LibraryOpen mode : {LibraryOpen::kExisting, LibraryOpen::kCreate}) {
        const OpenedLibrary opened = OpenLibrary(location, mode);
        ASSERT_FALSE(opened.library);
        EXPECT_EQ(opened.error.fault, LibraryFault::kNewer);
        EXPECT_EQ(opened.error.version, 2);
        EXPECT_NE(opened.message.find("(格式 2)"), std::string::npos) << opened.message;
    }
    EXPECT_EQ(AddSavedRecord(location, WriteRecord(files / "b.QXRec", 2, 100)).status,
              AddStatus::kFailed);
    EXPECT_EQ(Sql(location,
                  "SELECT (SELECT count(*) FROM runs) || '/' || (SELECT count(*) FROM files) ||"
                  " '/' || (SELECT count(*) FROM library_format)"),
              before);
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

}  // namespace
}  // namespace qx
