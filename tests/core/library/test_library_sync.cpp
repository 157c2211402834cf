// Working with the library on a server: choosing the library, a download that reaches the local
// library when the server does not, and sync sending what the server lacks. The server is any
// engine of the store suite; a store that fails after a number of operations stands for a
// server going away.
#include "core/library/library_sync.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "core/library/library_choice.h"
#include "core/library/library_location.h"
#include "core/library/library_texts.h"
#include "core/records/sample_decoding.h"
#include "library_fixture.h"

namespace qx {
namespace {

using test::TempFolder;
using test::WriteRecord;

constexpr uint32_t kStart = 1489151232;

// Forwards to a store until `left` operations have run, then fails every one as a lost
// connection would (a write open at that moment is rolled back).
class FailingStore : public test::GatedStore {
  public:
    FailingStore(std::unique_ptr<LibraryStore> inner, int left)
        : GatedStore(std::move(inner)), left_(left) {}

  private:
    bool Go() override {
        if (left_-- > 0) return true;
        if (!failed_) Inner().Rollback();
        failed_ = true;
        error_ = {LibraryFault::kUnreachable, "server closed the connection", 0};
        return false;
    }
    int left_;
};

// Everything a library holds, as text: recordings with totals, samples, files, conflicts.
std::string Contents(RecordLibrary& library) {
    std::ostringstream out;
    std::vector<LibraryRecording> recordings;
    std::vector<LibraryFile> files;
    EXPECT_TRUE(library.AllRecordings(recordings) && library.AllFiles(files));
    for (const LibraryRecording& r : recordings) {
        StoredRecording stored;
        EXPECT_TRUE(library.ReadStored(r, stored));
        out << InstrumentName(r.instrumentKey) << " " << r.key.start << " " << r.key.settings << " "
            << r.name << " totals " << r.totals.first << ".." << r.totals.last << " "
            << r.totals.samples << " " << r.totals.excursions << "\n";
        std::map<int64_t, std::vector<uint8_t>> samples;  // runs may be cut differently
        const size_t size = static_cast<size_t>(DecodedSampleSize(r.instrumentKey.model));
        for (const SampleRun& run : stored.runs) {
            for (uint32_t k = 0; k < run.count; ++k)
                samples[run.TimeOf(k)].assign(run.bytes.begin() + k * size,
                                              run.bytes.begin() + (k + 1) * size);
        }
        for (const auto& [t, bytes] : samples) {
            out << " " << t << ":";
            for (uint8_t b : bytes)
                out << int{b} << ",";
        }
        out << "\n";
        for (const StoredRecording::File& f : stored.files) {
            out << " file " << f.file.path << " " << f.file.hash.Hex() << " " << f.file.samples
                << " " << f.file.newSamples << " " << f.file.conflicts << " |";
            for (const ConflictSample& c : f.conflicts)
                out << " " << c.time << ":" << int{c.bytes[0]};
            out << "\n";
        }
    }
    std::vector<LibraryInstrument> instruments;
    EXPECT_TRUE(library.Instruments(instruments));
    for (const LibraryInstrument& i : instruments) {
        out << InstrumentName(i.key);
        for (const std::string& n : i.names)
            out << " " << n;
        out << "\n";
    }
    return out.str();
}

LiveReadings Readings(int64_t from, int count, uint8_t value) {
    LiveReadings r;
    r.instrument = {1, "L1"};
    r.name = "room";
    r.settings = test::MakeRecordImage(1, 1).Params();
    r.interval = 60;
    const size_t size = static_cast<size_t>(DecodedSampleSize(1));
    for (int k = 0; k < count; ++k) {
        r.times.push_back(from + k * 60);
        r.samples.insert(r.samples.end(), size, static_cast<uint8_t>(value + k));
    }
    return r;
}

class Sync : public ::testing::TestWithParam<test::LibraryEngine> {
  protected:
    void SetUp() override {
        // Two downloads of one recording (the second with a sample the first holds otherwise),
        // a copy at another path, another logger, and live readings.
        const std::string first = WriteRecord(files / "1.QXRec", 1, 100);
        const std::string second = WriteRecord(files / "2.QXRec", 1, 130);
        {
            std::fstream f(second, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(96 + 50 * 3);
            f.put('\x01');
        }
        std::filesystem::copy_file(first, files / "copy.QXRec");
        WriteRecord(files / "3.QXRec", 4, 300);
        paths = {first, second, files / "copy.QXRec", files / "3.QXRec"};
        local = Open(home / "local.sqlite");
        for (const std::string& p : paths)
            ASSERT_TRUE(local->AddRecordFile(p).Ok());
        LiveAddResult live;
        ASSERT_TRUE(local->AddLive(Readings(kStart + 86400 * 40, 30, 7), live));
    }
    static std::unique_ptr<RecordLibrary> Open(const std::string& path) {
        return std::make_unique<RecordLibrary>(
            SqliteLibraryStore::Open(path, SqliteLibraryStore::OpenMode::kCreate, nullptr));
    }
    std::unique_ptr<RecordLibrary> Server(TempFolder& folder, int failAfter = -1) {
        std::unique_ptr<LibraryStore> store = GetParam().open(folder.str());
        if (failAfter >= 0) store = std::make_unique<FailingStore>(std::move(store), failAfter);
        return std::make_unique<RecordLibrary>(std::move(store));
    }
    // The library the same downloads and readings make when added to directly.
    std::string Direct() {
        TempFolder folder;
        auto direct = Server(folder);
        for (const std::string& p : paths)
            EXPECT_TRUE(direct->AddRecordFile(p).Ok());
        LiveAddResult live;
        EXPECT_TRUE(direct->AddLive(Readings(kStart + 86400 * 40, 30, 7), live));
        return Contents(*direct);
    }

    TempFolder home, files, serverHome;
    std::vector<std::string> paths;
    std::unique_ptr<RecordLibrary> local;
};

TEST_P(Sync, SendsWhatTheServerLacksOnceAndEndsAsIfAddedDirectly) {
    // The server got the first file directly; the record files are gone before the sync.
    auto server = Server(serverHome);
    ASSERT_TRUE(server->AddRecordFile(paths[0]).Ok());
    for (const std::string& p : paths)
        std::filesystem::remove(p);
    std::vector<SyncItem> items;
    const SyncResult first =
        SyncLibrary(*local, *server, [&](const SyncItem& i) { items.push_back(i); });
    EXPECT_FALSE(first.failed) << first.message << first.reason;
    EXPECT_EQ(first.recordings, 3);
    EXPECT_EQ(first.sent, 3);
    EXPECT_EQ(first.files, 3);  // the second download, the copy and the other logger's
    EXPECT_EQ(first.samples, 30 + 300 + 30);
    ASSERT_EQ(items.size(), 3u);
    for (const SyncItem& i : items) {
        if (i.live) {
            EXPECT_EQ(i.added, 30);
        } else if (i.instrument.model == 4) {
            EXPECT_EQ(i.files, std::vector<std::string>{paths[3]});
        } else {
            EXPECT_EQ(i.files, (std::vector<std::string>{paths[1], paths[2]}));
        }
    }

    const SyncResult again = SyncLibrary(*local, *server);
    EXPECT_FALSE(again.failed);
    EXPECT_EQ(again.sent, 0);
    EXPECT_EQ(again.samples, 0);
    WriteRecord(files / "1.QXRec", 1, 100);  // the files back for adding them directly
    WriteRecord(files / "3.QXRec", 4, 300);
    WriteRecord(files / "2.QXRec", 1, 130);
    {
        std::fstream f(paths[1], std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(96 + 50 * 3);
        f.put('\x01');
    }
    std::filesystem::copy_file(paths[0], paths[2]);
    EXPECT_EQ(Contents(*server), Direct());
}

TEST_P(Sync, ACutOffSyncRunAgainCompletesWithNothingTwice) {
    const std::string direct = Direct();
    for (int failAfter = 0;; ++failAfter) {
        SCOPED_TRACE(failAfter);
        TempFolder folder;
        const SyncResult cut = SyncLibrary(*local, *Server(folder, failAfter));
        if (!cut.failed) break;  // nothing left to cut
        EXPECT_NE(cut.message, "");
        EXPECT_EQ(cut.reason, "server closed the connection");
        auto server = Server(folder);
        const SyncResult rest = SyncLibrary(*local, *server);
        ASSERT_FALSE(rest.failed) << rest.message << rest.reason;
        ASSERT_EQ(Contents(*server), direct);
        ASSERT_LT(failAfter, 500);
    }
}

TEST_P(Sync, ARecordingTheServerRefusesLeavesTheOthersSentAndSaysWhich) {
    const std::string direct = Direct();
    TempFolder folder;
    {
        auto server = std::make_unique<RecordLibrary>(std::make_unique<test::RefusingStore>(
            GetParam().open(folder.str()), "3.QXRec", LibraryFault::kFailed));
        const SyncResult result = SyncLibrary(*local, *server);
        EXPECT_TRUE(result.failed);
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.reason, "refused");
        ASSERT_EQ(result.failures.size(), 1u);
        EXPECT_EQ(result.failures[0].files, std::vector<std::string>{paths[3]});
        EXPECT_EQ(result.failures[0].instrument, (InstrumentKey{4, "QX0001"}));
        EXPECT_EQ(result.recordings, 3);
        EXPECT_EQ(result.sent, 2);  // the other logger's recording and the live one
    }
    // Nothing of it was kept, and the next sync sends it.
    auto server = Server(folder);
    const SyncResult rest = SyncLibrary(*local, *server);
    ASSERT_FALSE(rest.failed) << rest.message << rest.reason;
    EXPECT_EQ(rest.sent, 1);
    EXPECT_EQ(Contents(*server), direct);
}

TEST_P(Sync, LiveReadingsSendOnlyTheTimesTheServerLacks) {
    auto server = Server(serverHome);
    LiveAddResult live;
    // The server has the first 10 readings with other values (another monitor) and a later one.
    ASSERT_TRUE(server->AddLive(Readings(kStart + 86400 * 40, 10, 100), live));
    ASSERT_TRUE(local->AddLive(Readings(kStart + 86400 * 40 + 30 * 60, 5, 50), live));
    const SyncResult r = SyncLibrary(*local, *server);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.samples, 130 + 300 + 25);
    const auto liveOf = [](RecordLibrary& library) {
        std::vector<LibraryRecording> all;
        EXPECT_TRUE(library.AllRecordings(all));
        for (const LibraryRecording& r : all) {
            if (IsLiveRecording(r.key)) return r;
        }
        return LibraryRecording{};
    };
    EXPECT_EQ(liveOf(*server).totals.samples, 35);
    RecordingSamples kept, mine;
    ASSERT_TRUE(server->Recording(liveOf(*server).id, std::nullopt, std::nullopt, kept));
    ASSERT_EQ(kept.samples.size(), 35u);
    ASSERT_TRUE(local->Recording(liveOf(*local).id, std::nullopt, std::nullopt, mine));
    EXPECT_NE(kept.samples[0].row.Ch(0), mine.samples[0].row.Ch(0));  // the server's stays
    EXPECT_EQ(SyncLibrary(*local, *server).sent, 0);
}

TEST_P(Sync, AFileOfAnotherPcIsThereNotMissingHere) {
    auto server = Server(serverHome);
    ASSERT_FALSE(SyncLibrary(*local, *server).failed);
    // lab-2's download as its library sends it: its file under lab-2's path.
    std::vector<LibraryRecording> all;
    ASSERT_TRUE(local->AllRecordings(all));
    StoredRecording stored;
    for (const LibraryRecording& r : all) {
        ASSERT_TRUE(local->ReadStored(r, stored));
        if (!stored.files.empty()) break;
    }
    ASSERT_FALSE(stored.files.empty());
    for (StoredRecording::File& f : stored.files) {
        f.file.host = "lab-2";
        f.file.path = "/srv/lab-2" + f.file.path;
    }
    StoredAddResult added;
    ASSERT_TRUE(server->AddStored(stored, added));
    std::vector<RecordingEntry> list;
    ASSERT_TRUE(server->List({}, list));
    int elsewhere = 0;
    for (const RecordingEntry& e : list) {
        for (const SourceFile& f : e.files) {
            if (f.file.host == "lab-2") {
                ++elsewhere;
                EXPECT_EQ(f.state, FileState::kElsewhere);
                EXPECT_EQ(FileStateLabel(f), "在 lab-2 上");
            } else {
                EXPECT_EQ(f.file.host, ThisHostName());  // sent from this PC, found here
                EXPECT_EQ(f.state, FileState::kPresent) << f.file.path;
            }
        }
    }
    EXPECT_EQ(elsewhere, static_cast<int>(stored.files.size()));
    LibraryCheck check;
    ASSERT_TRUE(server->Check(check));
    EXPECT_TRUE(check.unusual.empty());
}

TEST_P(Sync, RunsNoRecordFileCouldHoldAreCountedNotDropped) {
    // A library copied from elsewhere: one run's samples without an interval, another's bytes
    // short of its count.
    std::vector<LibraryRecording> all;
    ASSERT_TRUE(local->AllRecordings(all));
    StoredRecording stored;
    ASSERT_TRUE(local->ReadStored(all.back(), stored));
    ASSERT_GE(stored.runs.size(), 1u);
    SampleRun still = stored.runs.front(), shortened = stored.runs.front();
    still.interval = 0;
    shortened.first += 86400;
    shortened.bytes.pop_back();
    stored.runs = {still, shortened};
    auto server = Server(serverHome);
    StoredAddResult added;
    ASSERT_TRUE(server->AddStored(stored, added));
    EXPECT_EQ(added.added, 1);
    EXPECT_EQ(added.unplaced, 2 * int64_t{still.count} - 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Sync,
                         ::testing::Values(test::SqliteEngine(), test::PostgresEngine()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A real server stopped in the middle of a sync ------------------------------------------

// A throwaway server of the test's own (scripts/pg-test-server), which it can stop at once.
class OwnServer {
  public:
    explicit OwnServer(const std::string& dir) : dir_(dir) {}
    ~OwnServer() { Run("stop"); }
    std::string Start() { return Run("start"); }
    void Halt() { Run("halt"); }

  private:
    std::string Run(const char* command) {
        const std::string line = std::string(QX_PG_TEST_SERVER) + " " + command + " " + dir_;
        std::string out;
        if (FILE* p = ::popen(line.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p))
                out += buffer;
            EXPECT_EQ(::pclose(p), 0) << line;
        }
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    std::string dir_;
};

long long ServerRecordings(const std::string& location) {
    PGconn* conn = PQconnectdb(location.c_str());
    PGresult* r = PQexec(conn, "SELECT count(*) FROM recordings");
    const long long n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoll(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    PQfinish(conn);
    return n;
}

TEST(ServerSync, AServerStoppedInTheMiddleLosesNothingAndTheNextSyncCompletes) {
    TempFolder home, files;
    std::filesystem::permissions(home.str(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);  // for the server's user
    OwnServer own(home.str() + "/pg");
    const std::string server = own.Start();
    ASSERT_FALSE(server.empty());
    // Forty recordings of one logger, two days apart: forty writes to the server.
    RecordLibrary local(SqliteLibraryStore::Open(home / "local.sqlite",
                                                 SqliteLibraryStore::OpenMode::kCreate, nullptr));
    for (uint32_t i = 0; i < 40; ++i) {
        const std::string path = files / ("r" + std::to_string(i) + ".QXRec");
        ASSERT_TRUE(local.AddRecordFile(WriteRecord(path, 1, 2000, kStart + i * 2 * 86400)).Ok());
    }

    SyncResult cut;
    std::thread sync([&] {
        OpenedLibrary opened = OpenLibrary(server, LibraryOpen::kCreate);
        ASSERT_TRUE(opened.library) << opened.message;
        cut = SyncLibrary(local, *opened.library);
    });
    while (ServerRecordings(server) < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    own.Halt();
    sync.join();
    EXPECT_TRUE(cut.failed);
    EXPECT_LT(cut.sent, 40);

    ASSERT_EQ(own.Start(), server);
    OpenedLibrary opened = OpenLibrary(server, LibraryOpen::kExisting);
    ASSERT_TRUE(opened.library) << opened.message;
    const SyncResult rest = SyncLibrary(local, *opened.library);
    ASSERT_FALSE(rest.failed) << rest.message << rest.reason;
    EXPECT_GE(rest.sent, 1);
    EXPECT_LE(cut.sent + rest.sent, 40);  // a commit whose answer was lost is there already
    EXPECT_EQ(Contents(*opened.library), Contents(local));
    EXPECT_EQ(SyncLibrary(local, *opened.library).sent, 0);
}

// ---- Choosing the library and adding a download offline ----------------------------------

class Environment {
  public:
    Environment(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Environment() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(LibraryChoice, CommandLineThenSettingsThenServerVariablesThenDataFolder) {
    TempFolder folder;
    const std::string settings = folder / "QX_CHN.conf";
    Environment service("PGSERVICE", nullptr), database("PGDATABASE", nullptr);
    EXPECT_EQ(ChooseLibrary("", settings).location, DefaultLibraryLocation());
    {
        Environment named("PGDATABASE", "site");
        EXPECT_EQ(ChooseLibrary("", settings).location, "postgresql://");
        EXPECT_EQ(ChooseLibrary("", settings).source, LibrarySource::kServerVariables);
        std::ofstream(settings) << "[Workspace]\nDatabase=elsewhere\n[Library]\nDatabase=\n";
        EXPECT_EQ(ChooseLibrary("", settings).location, "postgresql://");  // empty: not set
        // As QSettings writes a value with '=' in it.
        std::ofstream(settings) << "[Library]\nDatabase=\"postgresql://db/site?sslmode=require\"\n";
        EXPECT_EQ(ChooseLibrary("", settings).location, "postgresql://db/site?sslmode=require");
        EXPECT_EQ(ChooseLibrary("/x.sqlite", settings).location, "/x.sqlite");
    }
    for (const char* refused : {"postgresql://qx:secret@db/site", "postgres://db/site?password=s",
                                "postgresql://db/site?sslmode=require&PASSWORD=s"}) {
        std::ofstream(settings) << "[Library]\nDatabase=" << refused << "\n";
        const LibraryChoice choice = ChooseLibrary("", settings);
        EXPECT_FALSE(choice.Ok()) << refused;
        EXPECT_NE(choice.problem.find("~/.pgpass"), std::string::npos);
        EXPECT_EQ(choice.problem.find("secret"), std::string::npos);
    }
    for (const char* kept : {"postgresql://qx@db:5432/site", "postgresql://db/site?passwordfile=x",
                             "/data/qx:1@x.sqlite"}) {
        std::ofstream(settings) << "[Library]\nDatabase=" << kept << "\n";
        EXPECT_EQ(ChooseLibrary("", settings).location, kept);
    }
}

TEST(OfflineDownload, TheLocalLibraryAlwaysGetsItAndTheServerWhenItCanBeReached) {
    TempFolder folder;
    const std::string record = WriteRecord(folder / "a.QXRec", 1, 50);
    const std::string localPath = folder / "local.sqlite";
    int failAfter = -1;  // -1: the server is reachable; -2: it cannot be reached
    SetServerOpener([&](const std::string& location, LibraryOpen) {
        OpenedLibrary opened;
        if (failAfter == -2) {
            // As a driver's words may quote the address it was given, password and all.
            opened.error = {LibraryFault::kFailed, "could not connect to server " + location, 0};
            opened.message = LibraryErrorMessage(location, opened.error);
            return opened;
        }
        std::unique_ptr<LibraryStore> store = SqliteLibraryStore::Open(
            folder / "server.sqlite", SqliteLibraryStore::OpenMode::kCreate, nullptr);
        if (failAfter >= 0) store = std::make_unique<FailingStore>(std::move(store), failAfter);
        opened.library = std::make_unique<RecordLibrary>(std::move(store));
        return opened;
    });
    const auto samplesIn = [&](const std::string& path) {
        LibraryCheck check;
        EXPECT_TRUE(OpenLibrary(path, LibraryOpen::kCreate).library->Check(check));
        return check.samples;
    };
    const std::string url = "postgresql://qx:secret@site/qx?sslmode=require&password=secret";

    failAfter = -2;
    SavedRecordAdded added = AddSavedRecord(url, record, localPath);
    EXPECT_TRUE(added.result.Ok());
    EXPECT_TRUE(added.pending);
    EXPECT_NE(added.notice.find("qxlog-cli library sync"), std::string::npos);
    EXPECT_NE(added.notice.find("could not connect to server"), std::string::npos);
    EXPECT_NE(added.notice.find("postgresql://qx:***@site/qx?sslmode=require&password=***"),
              std::string::npos)
        << added.notice;
    EXPECT_EQ(added.notice.find("secret"), std::string::npos) << added.notice;
    EXPECT_EQ(samplesIn(localPath), 50);
    // ... nor in why a sync failed.
    const SyncResult sync = SyncLocations(localPath, url);
    EXPECT_TRUE(sync.failed);
    EXPECT_NE(sync.reason.find("could not connect to server"), std::string::npos);
    EXPECT_EQ((sync.message + sync.reason).find("secret"), std::string::npos) << sync.reason;

    failAfter = 6;  // goes away in the middle of the write
    added = AddSavedRecord(url, record, localPath);
    EXPECT_TRUE(added.pending);
    EXPECT_EQ(samplesIn(folder / "server.sqlite"), 0);

    failAfter = -1;
    added = AddSavedRecord(url, record, localPath);
    EXPECT_FALSE(added.pending);
    EXPECT_EQ(added.result.status, AddStatus::kAdded);
    EXPECT_EQ(samplesIn(folder / "server.sqlite"), 50);
    EXPECT_EQ(samplesIn(localPath), 50);

    // A local library that cannot be written does not keep the server from getting it.
    const std::string other = WriteRecord(folder / "b.QXRec", 1, 60, kStart + 86400);
    std::filesystem::create_directory(folder / "folder.sqlite");
    added = AddSavedRecord(url, other, folder / "folder.sqlite");
    EXPECT_EQ(added.result.status, AddStatus::kAdded);
    EXPECT_FALSE(added.pending);
    EXPECT_NE(added.notice.find("没有加入记录库"), std::string::npos) << added.notice;
    EXPECT_EQ(samplesIn(folder / "server.sqlite"), 110);
    failAfter = -2;
    added = AddSavedRecord(url, other, folder / "folder.sqlite");
    EXPECT_EQ(added.result.status, AddStatus::kFailed);  // in neither library: said as such
    EXPECT_FALSE(added.pending);
    SetServerOpener({});
}

}  // namespace
}  // namespace qx
