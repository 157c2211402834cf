// qxlog-cli monitor on simulated instruments with a fake clock: the live recordings it leaves
// in the library, unplugging, alarms and their command; SIGTERM on the real program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/monitor_command.h"
#include "core/library/library_location.h"
#include "core/library/library_sync.h"
#include "core/library/library_texts.h"
#include "core/library/live_recording.h"
#include "core/library/sqlite_library_store.h"
#include "core/link/live_status_texts.h"
#include "core/link/simulated_hid_library.h"
#include "core/link/simulation_scenario.h"
#include "core/model/language.h"
#include "core/model/text_util.h"
#include "core/records/derived_series.h"
#include "core/records/sample_decoding.h"
#include "run_cli.h"

namespace qx {
namespace {

// 2017-03-10 13:07:10 UTC, on the grid of 10 s.
constexpr int64_t kStart = 0x58C2A4FE;

class LentBus final : public HidLibrary {
  public:
    explicit LentBus(SimulatedHidLibrary& bus) : bus_(bus) {}
    uint32_t GetNumHidDevices(uint16_t v, uint16_t p) override {
        return bus_.GetNumHidDevices(v, p);
    }
    HidStatus GetHidString(uint32_t i, uint16_t v, uint16_t p, HidStringType t,
                           HidStringBuffer& out) override {
        return bus_.GetHidString(i, v, p, t, out);
    }
    HidStatus Open(std::unique_ptr<HidDevice>& d, uint32_t i, uint16_t v, uint16_t p,
                   uint32_t n) override {
        return bus_.Open(d, i, v, p, n);
    }

  private:
    SimulatedHidLibrary& bus_;
};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Monitoring : public testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("qxlog-monitor-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        library = (dir / "lib.sqlite").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    struct Run {
        int code;
        std::string out, err;
    };
    // Monitors for `rounds` readings 10 s apart; `each(k)` runs before reading k.
    Run Monitor(std::vector<std::string> args, int rounds,
                const std::function<void(int)>& each = {}) {
        cli::CliOptions options;
        options.hidLibrary = [this] { return std::make_unique<LentBus>(bus); };
        if (std::find(args.begin(), args.end(), "--every") == args.end())
            args.insert(args.end(), {"--every", "10s"});
        args.insert(args.end(), {"--library", library});
        int taken = 0;
        cli::MonitorSeams seams;
        seams.now = [this] { return now; };
        seams.pauseUntil = [&](int64_t until) {
            now = until;
            ++taken;
            if (each && taken < rounds) each(taken);
        };
        seams.stopRequested = [&] { return taken >= rounds; };
        if (each) each(0);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = cli::RunMonitorWith(options, args, seams);
        Run run{code, testing::internal::GetCapturedStdout(),
                testing::internal::GetCapturedStderr()};
        return run;
    }

    // The instrument's samples in the library, all time.
    InstrumentHistory History(size_t instrument) {
        OpenedLibrary opened = OpenLibrary(library, LibraryOpen::kExisting);
        std::vector<LibraryInstrument> instruments;
        InstrumentHistory history;
        EXPECT_TRUE(opened.library && opened.library->Instruments(instruments));
        if (instrument < instruments.size()) {
            EXPECT_TRUE(opened.library->History(instruments[instrument].id, 0, INT64_MAX, history));
        }
        return history;
    }
    std::vector<RecordingEntry> List() {
        OpenedLibrary opened = OpenLibrary(library, LibraryOpen::kExisting);
        std::vector<RecordingEntry> entries;
        EXPECT_TRUE(opened.library && opened.library->List({}, entries));
        return entries;
    }

    int64_t now = kStart;
    SimulatedHidLibrary bus{[this] { return now; }};
    std::filesystem::path dir;
    std::string library;
};

// Every model's live values come back from the library as the live panel shows them.
TEST_F(Monitoring, ReadingsOfEveryModelAreTheLivePanelsValues) {
    for (InstrumentTypeId t = 1; t <= kModelCount; ++t)
        bus.Add(t);
    std::vector<std::vector<LiveStatusTexts>> shown(kModelCount);
    const Run run = Monitor({"--all"}, 3, [&](int) {
        for (InstrumentTypeId t = 1; t <= kModelCount; ++t)
            shown[t - 1].push_back(MakeLiveStatusTexts(bus.At(t - 1).Status(), t));
    });
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<RecordingEntry> list = List();
    ASSERT_EQ(list.size(), static_cast<size_t>(kModelCount));
    for (const RecordingEntry& e : list) {
        const InstrumentTypeId t = e.recording.instrumentKey.model;
        SCOPED_TRACE(ModelName(t));
        EXPECT_TRUE(IsLiveRecording(e.recording.key));
        EXPECT_EQ(e.recording.key.interval, 10u);
        EXPECT_EQ(SampleClockOf(e.recording.header.Params(), t).interval, 10u);
        EXPECT_EQ(e.recording.totals.samples, 3);
        EXPECT_EQ(e.recording.totals.first, kStart);
        EXPECT_EQ(e.recording.totals.last, kStart + 20);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const InstrumentHistory history = History(i);
        ASSERT_EQ(history.size(), 1u);
        const InstrumentTypeId t = history[0].type;
        SCOPED_TRACE(ModelName(t));
        const RecordUnits units = RecordUnitsOf(history[0].params.UnitByte(), t);
        ASSERT_EQ(history[0].samples.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            const SeriesValues v = ComputeSeries(history[0].samples[k].row, units);
            const LiveStatusTexts& panel = shown[static_cast<size_t>(t - 1)][k];
            EXPECT_EQ(history[0].samples[k].time, kStart + 10 * static_cast<int64_t>(k));
            const auto same = [&](const std::string& text, int series) {
                if (text.empty()) return;
                EXPECT_NEAR(std::stod(text), v[static_cast<size_t>(series)], 0.051)
                    << text << " series " << series;
            };
            if (Model(t).soundOnly) {
                same(panel.sound, 5);
            } else {
                same(panel.temperature, 0);
                same(panel.humidity, 1);
                same(panel.co2, 7);
                same(panel.formaldehyde, 7);
                same(panel.pressure, 3);
                same(panel.diffPressure, 4);
                same(panel.sound, 5);
            }
        }
    }
}

// Unplugged: a gap, then the same live recording goes on; the other instrument has no gap.
// A second monitor over the same times finds them held and adds nothing.
TEST_F(Monitoring, UnpluggedInstrumentLeavesAGapAndIsPickedUpAgain) {
    bus.Add(4);
    bus.Add(8);
    const Run run = Monitor({"--all"}, 9, [&](int k) {
        if (k == 3) bus.At(0).Unplug();
        if (k == 6) bus.At(0).Replug();
    });
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("QX420B:A0400001 已拔出"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("QX420B:A0400001 已重新连接"), std::string::npos) << run.out;
    const InstrumentHistory unplugged = History(0);
    ASSERT_EQ(unplugged.size(), 1u);
    std::vector<int64_t> times;
    for (const TimedSample& s : unplugged[0].samples)
        times.push_back(s.time - kStart);
    EXPECT_EQ(times, (std::vector<int64_t>{0, 10, 20, 60, 70, 80}));
    EXPECT_EQ(History(1).at(0).samples.size(), 9u);
    EXPECT_EQ(List().size(), 2u);

    now = kStart;
    const Run again = Monitor({"--all"}, 9);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(History(0).at(0).samples.size(), 9u);  // the gap filled, nothing doubled
    EXPECT_EQ(History(1).at(0).samples.size(), 9u);
    EXPECT_EQ(List().size(), 2u);
}

// Limits given per channel: the command runs at each start and end with the reading in its
// environment; its failure is reported and monitoring goes on.
TEST_F(Monitoring, AlarmCommandRunsAtEachExcursionsStartAndEnd) {
    bus.Add(8);
    ASSERT_EQ(Monitor({}, 12).code, 0);
    std::vector<double> values;
    const auto history = History(0);  // kept: the loop reads into it
    for (const TimedSample& s : history.at(0).samples)
        values.push_back(std::round(double{s.row.Ch(1)} * 10) / 10);
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const double limit = sorted[sorted.size() / 2];  // some readings above, some not
    int events = 0;
    bool above = false;
    for (double v : values) {
        if ((v > limit) != above) ++events;
        above = v > limit;
    }
    ASSERT_GE(events, 1);

    std::filesystem::remove(library);
    now = kStart;
    const std::string log = (dir / "alarms").string();
    // The instrument's other limits out of the way.
    const Run run = Monitor({"--limit", "temp=-40,300", "--limit", "co2=0,65535", "--limit",
                             "HUM=," + std::to_string(limit), "--on-alarm",
                             "printf '%s %s %s %s %s %s %s\\n' \"$QXLOG_EVENT\" "
                             "\"$QXLOG_INSTRUMENT\" \"$QXLOG_CHANNEL\" \"$QXLOG_SIDE\" "
                             "\"$QXLOG_LIMIT\" \"$QXLOG_VALUE\" \"$QXLOG_TIME\" >> " +
                                 log + "; exit 4"},
                            12);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(History(0).at(0).samples.size(), 12u);  // the failures stopped nothing
    const std::vector<std::string> lines = test::Lines(ReadAll(log));
    ASSERT_EQ(lines.size(), static_cast<size_t>(events)) << ReadAll(log);
    std::string limitText = std::to_string(limit);
    limitText.erase(limitText.find_last_not_of('0') + 1);
    if (limitText.back() == '.') limitText.pop_back();
    EXPECT_TRUE(lines[0].starts_with("start QX7000:A0800001 hum high " + limitText + " "))
        << lines[0];
    if (lines.size() > 1) {
        EXPECT_TRUE(lines[1].starts_with("end ")) << lines[1];
    }
    // The reading that ends an excursion is inside: equal to the limit at most.
    for (const std::string& l : lines) {
        std::istringstream in(l);
        std::string event, instrument, channel, side, limitField;
        double value = 0;
        in >> event >> instrument >> channel >> side >> limitField >> value;
        EXPECT_EQ(event == "start", value > limit) << l;
    }
    size_t failures = 0;
    const std::string status = StrFormat(Tr("退出状态 %d"), 4);
    for (size_t at = run.err.find(status); at != std::string::npos;
         at = run.err.find(status, at + 1))
        ++failures;
    EXPECT_EQ(failures, static_cast<size_t>(events)) << run.err;
}

// A live recording ends at local midnight, and below 10 s at the end of its part of the day.
TEST_F(Monitoring, LiveRecordingsEndAtMidnightAndAtTheirPartOfTheDay) {
    bus.Add(4);
    const int64_t midnight = kStart - (kStart + 8 * 3600) % 86400 + 86400;  // TZ=CST-8
    now = midnight - 20;
    ASSERT_EQ(Monitor({}, 4).code, 0);
    std::vector<RecordingEntry> list = List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].recording.totals.last, midnight - 10);
    EXPECT_EQ(list[1].recording.totals.first, midnight);
    EXPECT_EQ(list[1].recording.totals.samples, 2);

    now = midnight + 2 * 3600 - 2;  // 1 s: parts of 2 hours
    ASSERT_EQ(Monitor({"--every", "1s"}, 4).code, 0);
    list = List();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2].recording.totals.samples, 2);
    EXPECT_EQ(list[3].recording.totals.first, midnight + 2 * 3600);
    EXPECT_EQ(list[3].recording.key.start, midnight + 2 * 3600);
}

TEST_F(Monitoring, WrongArgumentsAreRefusedBeforeAnythingIsOpened) {
    bus.Add(4);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--every", "256s"},
                                                 {"--every", "0"},
                                                 {"--every", "25h"},
                                                 {"--every", "256m"},
                                                 {"--every", "10x"},
                                                 {"--limit", "temp=5,1"},
                                                 {"--limit", "wind=1,2"},
                                                 {"--limit", "temp=,"},
                                                 {"--on-alarm", " "},
                                                 {"--all", "-x"}}) {
        cli::CliOptions options;
        options.hidLibrary = [this] { return std::make_unique<LentBus>(bus); };
        cli::MonitorSeams seams;
        testing::internal::CaptureStderr();
        const int code = cli::RunMonitorWith(options, args, seams);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, cli::kExitUsage) << args[1] << err;
    }
    EXPECT_FALSE(std::filesystem::exists(library));
    // The longest of each unit is taken.
    for (const char* every : {"255s", "255m", "24h", "1"})
        EXPECT_EQ(Monitor({"--every", every}, 1).code, 0) << every;
}

// SIGTERM: the program stops at once with every reading written, fewer than a batch.
TEST(MonitorProgram, SigtermWritesEveryReading) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qxlog-monitor-term-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string library = (dir / "lib.sqlite").string();
    const std::string out = (dir / "out").string();
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen(out.c_str(), "w", stdout)) _exit(126);
        execl(QXLOG_CLI, QXLOG_CLI, "--lang", "zh", "--simulate", "4,8", "monitor", "--all",
              "--every", "1s", "--library", library.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    usleep(3500 * 1000);
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(ReadAll(out).find("监测已停止, 所有读数已写入记录库."), std::string::npos)
        << ReadAll(out);
    OpenedLibrary opened = OpenLibrary(library, LibraryOpen::kExisting);
    ASSERT_TRUE(opened.library);
    std::vector<RecordingEntry> list;
    ASSERT_TRUE(opened.library->List({}, list));
    ASSERT_EQ(list.size(), 2u);
    for (const RecordingEntry& e : list) {
        EXPECT_GE(e.recording.totals.samples, 3);
        EXPECT_LT(e.recording.totals.samples, cli::kMonitorFlushReadings);
    }
    std::filesystem::remove_all(dir);
}

// With the library on a server the readings go into the local library always and to the server
// while it can be reached; what it missed is said once (without the password) and sync sends it.
TEST_F(Monitoring, WithTheLibraryOnAServerReadingsItMissesWaitInTheLocalLibrary) {
    bus.Add(1);
    const std::string data = (dir / "data").string();
    const char* oldData = getenv("XDG_DATA_HOME");
    const std::string keep = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string server = (dir / "server.sqlite").string();
    bool up = true;
    SetServerOpener([&](const std::string& location, LibraryOpen) {
        OpenedLibrary opened;
        if (!up) {
            opened.error = {LibraryFault::kFailed, "could not connect to server", 0};
            opened.message = LibraryErrorMessage(location, opened.error);
            return opened;
        }
        opened.library = std::make_unique<RecordLibrary>(
            SqliteLibraryStore::Open(server, SqliteLibraryStore::OpenMode::kCreate, nullptr));
        return opened;
    });
    const auto samples = [](const std::string& location) {
        LibraryCheck check;
        OpenedLibrary opened = OpenLibrary(location, LibraryOpen::kExisting);
        return opened.library && opened.library->Check(check) ? check.samples : -1;
    };
    library = "postgresql://qx:pw@site/qx";
    Run run = Monitor({}, 3);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(samples(server), 3);
    EXPECT_EQ(samples(DefaultLibraryLocation()), 3);

    up = false;
    run = Monitor({}, 3);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(samples(server), 3);
    EXPECT_EQ(samples(DefaultLibraryLocation()), 6);
    EXPECT_NE(run.err.find("qxlog-cli library sync"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("postgresql://qx:***@site/qx"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("pw@"), std::string::npos);

    up = true;
    EXPECT_EQ(SyncLocations(DefaultLibraryLocation(), library).samples, 3);
    EXPECT_EQ(samples(server), 6);

    // A server back in the middle is tried again after five minutes and gets what it missed.
    run = Monitor({"--every", "60s"}, 8, [&](int taken) { up = taken >= 3; });
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_GE(samples(DefaultLibraryLocation()), 13);
    EXPECT_EQ(samples(server), samples(DefaultLibraryLocation())) << run.err;
    EXPECT_NE(run.err.find("新样本 7 个"), std::string::npos) << run.err;
    SetServerOpener({});
    oldData ? setenv("XDG_DATA_HOME", keep.c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The first reading is taken at the start and stamped then, the later ones on the grid.
TEST_F(Monitoring, TheFirstReadingIsStampedWhenItIsTaken) {
    bus.Add(4);
    const int64_t hour = kStart - kStart % 3600;
    now = hour + 1400;  // 23 minutes 20 seconds past the hour
    ASSERT_EQ(Monitor({"--every", "1h"}, 3).code, 0);
    std::vector<int64_t> times;
    const InstrumentHistory first = History(0);
    ASSERT_EQ(first.size(), 1u);
    for (const TimedSample& s : first[0].samples)
        times.push_back(s.time - hour);
    EXPECT_EQ(times, (std::vector<int64_t>{1400, 3600, 7200}));
    // On a grid point the first reading is that point's.
    std::filesystem::remove(library);
    now = hour;
    ASSERT_EQ(Monitor({"--every", "1h"}, 2).code, 0);
    times.clear();
    const InstrumentHistory onTheGrid = History(0);
    for (const TimedSample& s : onTheGrid.at(0).samples)
        times.push_back(s.time - hour);
    EXPECT_EQ(times, (std::vector<int64_t>{0, 3600}));
}

// Readings are written once 10 wait (at 1 s, before the 60 s rule could), not before.
TEST_F(Monitoring, TenWaitingReadingsAreWrittenAtOnce) {
    bus.Add(4);
    std::vector<int64_t> written;
    ASSERT_EQ(Monitor({"--every", "1s"}, 12,
                      [&](int taken) {
                          if (taken < 9 || !std::filesystem::exists(library)) return;
                          const std::vector<RecordingEntry> list = List();
                          written.push_back(list.empty() ? 0 : list[0].recording.totals.samples);
                      })
                  .code,
              0);
    // After 9, 10 and 11 readings.
    EXPECT_EQ(written, (std::vector<int64_t>{0, 10, 10}));
}

// The live interval is kept up to 255 s in seconds; 5 min is whole minutes.
TEST_F(Monitoring, TheLiveIntervalKeepsUpTo255Seconds) {
    bus.Add(4);
    for (const uint32_t every : {255u, 300u}) {
        std::filesystem::remove(library);
        now = kStart - kStart % every;
        ASSERT_EQ(Monitor({"--every", std::to_string(every) + "s"}, 2).code, 0);
        const std::vector<RecordingEntry> list = List();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].recording.key.interval, every);
        EXPECT_EQ(SampleClockOf(list[0].recording.header.Params(), 4).interval, every);
        EXPECT_EQ(list[0].recording.totals.last - list[0].recording.totals.first, every);
    }
}

// An excursion stands across readings without a value (a dew point at 0 %RH) and across an
// unplug and replug: one start, no end.
TEST_F(Monitoring, AnExcursionStandsAcrossMissingValuesAndAnUnplug) {
    bus.Add(8);
    Run run = Monitor(
        {"--limit", "dew=,-100", "--limit", "temp=-40,300", "--limit", "hum=0,100", "--limit",
         "co2=0,65535"},
        9, [&](int k) { bus.At(0).HoldHumidity(k >= 3 && k < 6 ? 0.0 : std::optional<double>()); });
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Count(run.out, "超限开始"), 1u) << run.out;
    EXPECT_EQ(Count(run.out, "超限结束"), 0u) << run.out;
    size_t missing = 0;
    const InstrumentHistory history = History(0);
    const RecordUnits units = RecordUnitsOf(history.at(0).params.UnitByte(), 8);
    for (const TimedSample& s : history.at(0).samples)
        missing += !std::isfinite(ComputeSeries(s.row, units)[2]);
    EXPECT_EQ(missing, 3u);  // the readings without a dew point are there

    std::filesystem::remove(library);
    now = kStart;
    run = Monitor({"--limit", "temp=,-39", "--limit", "hum=0,100", "--limit", "dew=-100,369.5",
                   "--limit", "co2=0,65535"},
                  9, [&](int k) {
                      if (k == 3) bus.At(0).Unplug();
                      if (k == 6) bus.At(0).Replug();
                  });
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("已重新连接"), std::string::npos) << run.out;
    EXPECT_EQ(Count(run.out, "超限开始"), 1u) << run.out;
    EXPECT_EQ(Count(run.out, "超限结束"), 0u) << run.out;
}

// The last write of one instrument fails (the library refuses its runs): the other
// instrument's readings are written all the same, and the stop says that some were not.
TEST_F(Monitoring, OneInstrumentsFailedLastWriteStopsNoOther) {
    bus.Add(4);
    bus.Add(8);
    ASSERT_TRUE(OpenLibrary(library, LibraryOpen::kCreate).library);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON runs WHEN NEW.instrument = "
                           "(SELECT id FROM instruments WHERE number = 'A0400001') "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const Run run = Monitor({"--all"}, 3);  // fewer than a batch: only the last write
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("监测已停止, 但有读数未能写入记录库."), std::string::npos) << run.out;
    const std::vector<RecordingEntry> list = List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].recording.instrumentKey.model, 8);
    EXPECT_EQ(list[0].recording.totals.samples, 3);
}

// --limit as stats takes it: the channel's range, and the last of two counts.
TEST_F(Monitoring, LimitsAreTakenAsStatsTakesThem) {
    bus.Add(8);
    for (const char* bad : {"temp=-50,20", "temp=,500", "hum=,101", "hum=,100.1"}) {
        const Run run = Monitor({"--limit", bad}, 2);
        EXPECT_EQ(run.code, cli::kExitUsage) << bad << run.out;
        EXPECT_NE(run.err.find("这个通道的限值在"), std::string::npos) << bad << run.err;
    }
    for (const char* good : {"temp=-40,369.5", "hum=0,100"})
        EXPECT_EQ(Monitor({"--limit", good}, 1).code, 0) << good;
    std::filesystem::remove(library);
    const Run run = Monitor({"--limit", "temp=,-39", "--limit", "TEMP=-40,300"}, 3);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Count(run.out, "温度(℃) 超限开始"), 0u) << run.out;
}

// An alarm command that hangs is reported and ended once it has run too long; the next one
// runs, and nothing is left running at the stop.
TEST_F(Monitoring, AHangingAlarmCommandIsEndedAndHoldsNoOtherBack) {
    bus.Add(8);
    const std::string log = (dir / "log").string(), pid = (dir / "pid").string();
    cli::CliOptions options;
    options.hidLibrary = [this] { return std::make_unique<LentBus>(bus); };
    const std::vector<std::string> args = {"--limit",
                                           "temp=,-39",
                                           "--limit",
                                           "hum=,0",
                                           "--limit",
                                           "dew=-100,369.5",
                                           "--limit",
                                           "co2=0,65535",
                                           "--every",
                                           "10s",
                                           "--library",
                                           library,
                                           "--on-alarm",
                                           "echo $QXLOG_CHANNEL >> " + log +
                                               "; if [ $QXLOG_CHANNEL = temp ]; then echo $$ > " +
                                               pid + "; exec sleep 30; fi"};
    int taken = 0;
    cli::MonitorSeams seams;
    seams.now = [this] { return now; };
    seams.pauseUntil = [&](int64_t until) {
        now = until;
        ++taken;
    };
    seams.stopRequested = [&] { return taken >= 3; };
    seams.alarmCommandLimit = std::chrono::milliseconds(300);
    const auto started = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = cli::RunMonitorWith(options, args, seams);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0) << err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(ReadAll(log), "temp\nhum\n");
    EXPECT_NE(err.find("报警命令失败 (QX7000:A0800001 temp start): 运行超过 0.3 秒, 已结束"),
              std::string::npos)
        << err;
    const pid_t shell = static_cast<pid_t>(std::stol(ReadAll(pid)));
    EXPECT_NE(kill(shell, 0), 0);  // ended and reaped
}

// With one instrument the start line reaches a pipe or a file at once, not at the end.
TEST(MonitorProgram, TheStartLineIsWrittenAtOnce) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qxlog-monitor-one-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string library = (dir / "lib.sqlite").string();
    const std::string out = (dir / "out").string();
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen(out.c_str(), "w", stdout)) _exit(126);
        execl(QXLOG_CLI, QXLOG_CLI, "--lang", "zh", "--simulate", "4", "monitor", "--every", "1h",
              "--library", library.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    std::string shown;
    for (int i = 0; i < 50 && shown.find("开始监测") == std::string::npos; ++i) {
        usleep(100 * 1000);
        shown = ReadAll(out);
    }
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_NE(shown.find("开始监测 QX420B:"), std::string::npos) << shown;
    std::filesystem::remove_all(dir);
}

// A server that refuses (a permission, a missing table) is said so once and not tried again
// every five minutes; the readings stay in the local library.
TEST_F(Monitoring, AServerThatRefusesIsNotTriedAgain) {
    bus.Add(1);
    const std::string data = (dir / "data").string();
    const char* oldData = getenv("XDG_DATA_HOME");
    const std::string keep = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    int opened = 0;
    SetServerOpener([&](const std::string& location, LibraryOpen) {
        ++opened;
        OpenedLibrary refused;
        refused.error = {LibraryFault::kRefused, "permission denied for table runs", 0};
        refused.message = LibraryErrorMessage(location, refused.error);
        return refused;
    });
    library = "postgresql://qx:pw@site/qx";
    const Run run = Monitor({"--every", "60s"}, 8);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(opened, 1) << "tried again after five minutes";
    EXPECT_NE(run.err.find("记录库服务器拒绝了它们; 再试也一样, 所以 monitor 不再向它发送"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("permission denied for table runs"), std::string::npos);
    EXPECT_EQ(run.err.find("没有收到它们"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("pw@"), std::string::npos);
    LibraryCheck check;
    OpenedLibrary local = OpenLibrary(DefaultLibraryLocation(), LibraryOpen::kExisting);
    ASSERT_TRUE(local.library && local.library->Check(check));
    EXPECT_EQ(check.samples, 8);
    SetServerOpener({});
    oldData ? setenv("XDG_DATA_HOME", keep.c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// With rules: a warning raised after its delay and ended, a lost alarm after its delay and
// back, each to the command with its level and id; the room follows a scenario.
TEST_F(Monitoring, RulesRaiseWarningsAndLostAlarmsForTheCommand) {
    auto scenario = std::make_shared<SimulationScenario>();
    std::string problem;
    ASSERT_TRUE(
        ParseScenario("0s temp=10 hum=50\n20s temp=25\n60s temp=10\n80s unplug\n"
                      "120s plug\n",
                      *scenario, problem));
    bus.Add(kQX450).FollowScenario(scenario, kStart);
    const std::filesystem::path rules = dir / "rules.ini", log = dir / "log";
    std::ofstream(rules) << "[* temp]\nhigh = 30\nwarn-high = 20\ndelay = 20s\n"
                            "[* lost]\ndelay = 20s\n";
    const Run run = Monitor({"--alarms", rules.string(), "--on-alarm",
                             "echo $QXLOG_EVENT $QXLOG_LEVEL $QXLOG_ALARM >> " + log.string()},
                            16);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string t = std::to_string(kStart + 20), l = std::to_string(kStart + 80);
    EXPECT_EQ(ReadAll(log), "start warning QX450:A0200001/temp/" + t + "\nend warning " +
                                "QX450:A0200001/temp/" + t + "\nlost alarm QX450:A0200001/lost/" +
                                l + "\nback alarm QX450:A0200001/lost/" + l + "\n")
        << run.out;
    EXPECT_EQ(Count(run.out, "预警开始: 25, 预警值 20"), 1u) << run.out;

    // A rules file that is not right: monitoring does not start, nothing is opened.
    std::filesystem::remove(library);
    std::ofstream(rules) << "[* temp]\nhihg = 3\n";
    const Run bad = Monitor({"--alarms", rules.string()}, 2);
    EXPECT_EQ(bad.code, cli::kExitUsage);
    EXPECT_NE(bad.err.find("rules.ini: 第2行: hihg"), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(library));
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// alarms test runs a scenario against the rules on a fast clock; alarms check says what the
// rules mean for each instrument and refuses a warning beyond an instrument's own limit.
TEST_F(Monitoring, AlarmsTestAndCheck) {
    const std::filesystem::path rules = dir / "rules.ini", scenario = dir / "room.txt";
    std::ofstream(rules) << "[mail]\nserver = smtp://127.0.0.1:2525\nfrom = q@example.org\n"
                            "to = a@example.org, b@example.org\nrepeat = 5m\n"
                            "[QX450:A0200001 temp]\nhigh = 8\nwarn-high = 7.5\ndelay = 5m\n"
                            "deadband = 0.2\n[* lost]\ndelay = 3m\n";
    std::ofstream(scenario) << "0s temp=5 hum=50\n1m temp=7.8\n3m temp=9.5\n10m temp=7.9\n"
                               "12m temp=5\n15m unplug\n20m plug\n";
    const auto run =
        test::RunCli({"--lang", "zh", "--simulate", "QX450", "alarms", "test", rules.string(),
                      "--scenario", scenario.string(), "--every", "1m"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = test::Lines(run.out);
    std::vector<std::string> events;
    for (const std::string& l : lines) {
        if (l.find("将发邮件给") == std::string::npos) events.push_back(l);
    }
    ASSERT_EQ(events.size(), 6u) << run.out;
    // Outside from 1m, raised at the reading 5m later; 7.9 is within the dead band.
    EXPECT_EQ(events[1], "+6m: QX450:A0200001 温度(℃) 超限开始: 9.5, 限值 8");
    EXPECT_EQ(events[2], "+12m: QX450:A0200001 温度(℃) 超限结束: 5, 限值 8");
    EXPECT_EQ(events[3], "+18m: QX450:A0200001 失去联系报警: 自 +15m 起没有应答");
    EXPECT_EQ(events[4], "+20m: QX450:A0200001 失去联系报警结束: 又有应答");
    EXPECT_EQ(Count(run.out, "将发邮件给 a@example.org, b@example.org: "), 5u) << run.out;
    EXPECT_EQ(Count(run.out, "(重复) QX450:A0200001/temp/"), 1u) << run.out;  // at +11m

    const auto check = test::RunCli({"--lang", "zh", "--simulate", "QX450,QX420", "alarms", "check",
                                     rules.string(), "--library", library});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_NE(check.out.find("  temp: 报警 低于 5 或 高于 8 ℃; 预警 高于 7.5; 持续 5m 后报警; "
                             "回差 0.2 (第6行)"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("lost: 没有应答 3m 后报警"), std::string::npos) << check.out;

    std::ofstream(rules) << "[* temp]\nwarn-high = 26.5\n";
    const auto refused = test::RunCli({"--lang", "zh", "--simulate", "QX420", "alarms", "check",
                                       rules.string(), "--library", library});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("第1行: [* temp] QX420:A0100001 temp: warn-high 在报警限值外"),
              std::string::npos)
        << refused.out;
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// While a channel is outside, its rule's excursion-every reads the instrument more often: those
// readings form a live recording at that interval, and the monitor's own interval comes back.
TEST_F(Monitoring, ExcursionsAreReadAtTheirOwnInterval) {
    auto scenario = std::make_shared<SimulationScenario>();
    std::string problem;
    ASSERT_TRUE(ParseScenario("0s temp=5 hum=50\n5m temp=9\n15m temp=5\n", *scenario, problem));
    bus.Add(kQX450).FollowScenario(scenario, kStart);
    const std::filesystem::path rules = dir / "rules.ini";
    std::ofstream(rules) << "[* temp]\nhigh = 8\nexcursion-every = 1m\n";
    const Run run = Monitor({"--alarms", rules.string(), "--every", "5m"}, 20);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Count(run.out, "超限开始"), 1u) << run.out;
    EXPECT_EQ(Count(run.out, "超限结束"), 1u) << run.out;
    int64_t fast = 0, slow = 0;
    for (const RecordingEntry& e : List())
        (e.recording.key.interval == 60 ? fast : slow) += e.recording.totals.samples;
    // Started at 21:07:10: outside at 21:15 (the 5-min grid), then read every minute from
    // 21:16 to 21:23, the first reading back inside (the scenario's 15 min are 21:22:10).
    EXPECT_EQ(fast, 8) << run.out;
    EXPECT_GE(slow, 4) << run.out;
}

}  // namespace
}  // namespace qx
