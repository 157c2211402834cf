// The download from the receive-data command to the record browser, with the wait popup.
#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <atomic>

#include "core/library/library_location.h"
#include "core/library/sqlite_library_store.h"
#include "frame_fixture.h"
#include "gui/app/dlg_wait_info.h"
#include "gui/browser/data_view.h"
#include "gui/browser/library_view.h"
#include "gui/common/background_work.h"
#include "gui/common/my_list_ctrl.h"
#include "gui/common/screenshot_util.h"
#include "gui/device/qx420_view.h"

using qx::CMyListCtrl;

namespace qx::test {
namespace {

using Download = FrameTest;

// The text beside a label in a parameter list.
QString RowText(CMyListCtrl& list, const QString& label) {
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.Text(row, 0) == label) return list.Text(row, 1);
    }
    return QStringLiteral("(no row %1)").arg(label);
}

// The proposed name of a download from a model-1 instrument (which counts UTC): the instrument
// number and the first sample's local time.
QString DownloadName(const ParamBlock& recorded) {
    const QDateTime first = QDateTime::fromSecsSinceEpoch(recorded.StartTime());
    return QString::fromLatin1(recorded.NumberLatin1()) + u'_' +
           first.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".QXRec");
}

// A finished recording of n samples on simulator slot 0.
void FinishedRecording(InstrumentSimulator& sim, uint32_t n) {
    RecordingPlan plan;
    plan.samples = n;
    plan.running = false;
    sim.StartRecording(plan);
}

// Report 3 stops the recording.
bool StopSent(InstrumentSimulator& sim) {
    const auto& sent = sim.WrittenReports();
    return std::any_of(sent.begin(), sent.end(), [](const auto& r) { return r.at(0) == 3; });
}

TEST_F(Download, ConfirmedDownloadFetchesSavesAndHandsTheRecordToTheBrowser) {
    Make({1});
    FinishedRecording(bus->At(0), 45);
    Connect();

    frame->RunCommand(cmd::kReceiveData);
    EXPECT_EQ(prompter.LastMessage(), QStringLiteral("确定要下载数据吗?"));
    EXPECT_EQ(prompter.messages.back().icon, PromptIcon::Question);
    ASSERT_TRUE(frame->DownloadTimerActive());

    // What the popup shows at each pause, and that the window cannot be used meanwhile.
    std::vector<QString> lines;
    std::vector<int> positions;
    bool disabledThroughout = true;
    onPause = [&](int) {
        CDlgWaitInfo& popup = frame->WaitPopup();
        lines.push_back(popup.Line(1));
        positions.push_back(popup.Position());
        disabledThroughout = disabledThroughout && !frame->isEnabled() && popup.isVisible();
        EXPECT_EQ(popup.Line(0), QStringLiteral("正在接收数据,请稍候..."));
        EXPECT_FALSE(frame->State().pollAllowed);
        if (lines.size() == 1) SaveScreenshot(popup, QStringLiteral("main_frame_wait_popup.png"));
    };
    const QString target = PathIn(QStringLiteral("room1.QXRec"));
    prompter.fileAnswers.push_back(target);

    frame->OnDownloadTimer();
    EXPECT_FALSE(frame->DownloadTimerActive());
    RunPosted();

    EXPECT_EQ(lines,
              (std::vector<QString>{QStringLiteral("44%(20/45)"), QStringLiteral("89%(40/45)"),
                                    QStringLiteral("100%(45/45)")}));
    EXPECT_EQ(positions, (std::vector<int>{40, 60, 65}));
    EXPECT_EQ(pauses, (std::vector<int>{800, 800, 100}));
    EXPECT_TRUE(disabledThroughout);
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(frame->WaitPopup().IsFinished());
    EXPECT_TRUE(frame->State().pollAllowed);

    // Saved where asked, with the save dialog's texts.
    ASSERT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_EQ(prompter.fileRequests[0].title, QStringLiteral("记录文件保存为"));
    EXPECT_TRUE(prompter.fileRequests[0].save);
    EXPECT_EQ(prompter.fileRequests[0].initialPath,
              DataFolder() + u'/' + DownloadName(bus->At(0).RecordedParams()));
    EXPECT_EQ(QFileInfo(target).size(), 96 + 45 * 3);
    EXPECT_EQ(frame->RecordPath(), target);
    EXPECT_EQ(settings.datRecFile, target);
    EXPECT_EQ(settings.RecentFiles().value(0), target);

    // Shown in the record browser, the recorded parameters on the device panel.
    EXPECT_TRUE(frame->RecordLoaded());
    EXPECT_EQ(frame->CurrentView(), kRecordView);
    EXPECT_EQ(frame->RecordBrowser()->TotalCount(), 45);
    EXPECT_EQ(frame->DocumentTitleText(), QStringLiteral("记录查询[room1]"));
    EXPECT_EQ(frame->State().recordedParams.bytes, bus->At(0).RecordedParams().bytes);
    EXPECT_EQ(RowText(frame->DevicePanel()->ParamList(ParamListKind::kRecorded),
                      QStringLiteral("实际记录数")),
              QStringLiteral("45"));
    EXPECT_TRUE(frame->Action(cmd::kExport)->isEnabled());
    EXPECT_TRUE(frame->Action(cmd::kPrint)->isEnabled());

    // The file reads back as the same record.
    RecordImage image;
    EXPECT_EQ(ReadRecordFile(target.toStdString(), image), 1);
    EXPECT_EQ(image.Params().bytes, frame->Image().Params().bytes);
    SaveScreenshot(*frame, QStringLiteral("main_frame_records.png"));
}

TEST_F(Download, NothingRecordedWarnsAndCancelAsksNoMore) {
    Make({1});
    bus->At(0).ClearRecording();
    Connect();
    frame->RunCommand(cmd::kReceiveData);
    EXPECT_EQ(prompter.LastMessage(), QStringLiteral("没有数据记录,不能下载!"));
    EXPECT_FALSE(frame->DownloadTimerActive());

    FinishedRecording(bus->At(0), 10);
    prompter.confirmAnswers = {false};
    frame->RunCommand(cmd::kReceiveData);
    EXPECT_EQ(prompter.LastMessage(), QStringLiteral("确定要下载数据吗?"));
    EXPECT_FALSE(frame->DownloadTimerActive());
}

TEST_F(Download, AFailedBlockReadWarnsAndWritesNoFile) {
    Make({1});
    FinishedRecording(bus->At(0), 45);
    Connect();
    frame->RunCommand(cmd::kReceiveData);
    bus->At(0).SendNotReady(4);  // the first block never gets ready
    prompter.fileAnswers.push_back(PathIn(QStringLiteral("room.QXRec")));
    frame->OnDownloadTimer();
    RunPosted();

    EXPECT_EQ(prompter.LastMessage(), QStringLiteral("下载出错!"));
    EXPECT_EQ(prompter.messages.back().icon, PromptIcon::Warning);
    // The file made for the record before the transfer is gone again.
    EXPECT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(frame->RecordLoaded());
    EXPECT_EQ(frame->CurrentView(), kDevicePanelView);
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(frame->State().pollAllowed);
    EXPECT_TRUE(frame->WaitPopup().IsFinished());
    // The handle is closed; the instrument stays chosen, and the next exchange reopens it.
    EXPECT_FALSE(frame->Session().link.Opened());
    EXPECT_TRUE(frame->Session().link.Connected());
    frame->RunCommand(cmd::kRefreshQuery);
    EXPECT_TRUE(frame->State().statusOk);
}

TEST_F(Download, CancellingTheSaveKeepsTheShownRecord) {
    Make({1});
    InstrumentSimulator& sim = bus->At(0);
    FinishedRecording(sim, 30);
    const QString shown = WriteRecord(QStringLiteral("before.QXRec"), sim);
    ASSERT_TRUE(frame->OpenRecord(shown));
    Connect();
    FinishedRecording(sim, 12);
    frame->RunCommand(cmd::kReceiveData);
    sim.ClearLog();
    frame->OnDownloadTimer();
    RunPosted();  // the save dialog is cancelled: nothing is stopped or fetched
    EXPECT_FALSE(StopSent(sim));
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(frame->State().pollAllowed);
    EXPECT_FALSE(frame->Session().commands.DownloadPending());
    // The dialog proposes the download's own name, never the shown record's file.
    ASSERT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_EQ(prompter.fileRequests[0].initialPath,
              DataFolder() + u'/' + DownloadName(sim.RecordedParams()));
    EXPECT_TRUE(prompter.fileRequests[0].save);
    EXPECT_EQ(frame->RecordPath(), shown);
    EXPECT_EQ(frame->RecordBrowser()->TotalCount(), 30);
    EXPECT_EQ(frame->Records().count, 30);
}

TEST_F(Download, AFileThatCannotBeCreatedIsReportedBeforeAnythingStops) {
    Make({4});
    Connect();
    ASSERT_TRUE(bus->At(0).Recording());
    frame->RunCommand(cmd::kReceiveData);
    const QString target = PathIn(QStringLiteral("missing/sub/room.QXRec"));
    prompter.fileAnswers.push_back(target);
    frame->OnDownloadTimer();
    RunPosted();
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(prompter.LastMessage(),
              QStringLiteral("文件:%1\n不能保存!\n不能在 %2 中建立文件: 没有那个文件或目录")
                  .arg(target, PathIn(QStringLiteral("missing/sub"))));
    EXPECT_TRUE(bus->At(0).Recording());
    EXPECT_FALSE(frame->RecordLoaded());
    EXPECT_TRUE(frame->State().pollAllowed);
}

// The write fails after the transfer (the folder went away meanwhile): the record is shown,
// marked unsaved, until 保存 writes it; closing or opening another record asks first.
TEST_F(Download, AFailedWriteKeepsTheDownloadOpenUnsavedUntilSaved) {
    Make({1});
    InstrumentSimulator& sim = bus->At(0);
    FinishedRecording(sim, 45);
    const QString other = WriteRecord(QStringLiteral("other.QXRec"), sim);
    Connect();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("stick")));
    prompter.fileAnswers.push_back(PathIn(QStringLiteral("stick/room.QXRec")));
    onPause = [&](int ms) {
        if (ms == 100) QDir(dir.path()).rename(QStringLiteral("stick"), QStringLiteral("gone"));
    };
    frame->RunCommand(cmd::kReceiveData);
    frame->OnDownloadTimer();
    RunPosted();

    EXPECT_TRUE(frame->RecordLoaded());
    EXPECT_TRUE(frame->RecordUnsaved());
    EXPECT_EQ(frame->RecordBrowser()->TotalCount(), 45);
    EXPECT_EQ(frame->DocumentTitleText(), QStringLiteral("记录查询[room](未保存)"));
    EXPECT_TRUE(frame->CaptionText().endsWith(QStringLiteral("  (未保存)")));
    SaveScreenshot(*frame, QStringLiteral("main_frame_unsaved_download.png"));
    EXPECT_TRUE(prompter.LastMessage().startsWith(
        QStringLiteral("文件:%1\n不能保存!\n").arg(PathIn(QStringLiteral("stick/room.QXRec")))))
        << prompter.LastMessage().toStdString();
    EXPECT_TRUE(prompter.LastMessage().contains(QStringLiteral("下载的数据没有丢失")));
    EXPECT_TRUE(frame->Action(cmd::kSave)->isEnabled());
    EXPECT_TRUE(settings.RecentFiles().isEmpty());

    // Closing, opening another record or downloading again asks; Cancel keeps it.
    prompter.confirmAnswers = {false, false, false};
    EXPECT_FALSE(frame->close());
    frame->RunCommand(cmd::kOpen);
    EXPECT_EQ(prompter.LastMessage(),
              QStringLiteral("下载的记录还没有保存,放弃后不能恢复!\n确定要放弃它吗?"));
    EXPECT_TRUE(prompter.fileRequests.size() == 1);  // no open dialog after Cancel
    frame->OpenFiles({other});
    EXPECT_TRUE(frame->RecordUnsaved());

    // 保存 proposes the name it was meant to have and writes it.
    const QString saved = PathIn(QStringLiteral("saved.QXRec"));
    prompter.fileAnswers.push_back(saved);
    frame->RunCommand(cmd::kSave);
    EXPECT_EQ(prompter.fileRequests.back().initialPath, PathIn(QStringLiteral("stick/room.QXRec")));
    EXPECT_FALSE(frame->RecordUnsaved());
    EXPECT_EQ(QFileInfo(saved).size(), 96 + 45 * 3);
    EXPECT_EQ(frame->DocumentTitleText(), QStringLiteral("记录查询[saved]"));
    EXPECT_EQ(settings.RecentFiles().value(0), saved);
    EXPECT_FALSE(frame->Action(cmd::kSave)->isEnabled());
    RecordImage image;
    EXPECT_EQ(ReadRecordFile(saved.toStdString(), image), 1);
    EXPECT_EQ(image.Params().bytes, sim.RecordedParams().bytes);
}

TEST_F(Download, DownloadingTheOpenRecordAgainProposesAFreeName) {
    Make({1});
    InstrumentSimulator& sim = bus->At(0);
    FinishedRecording(sim, 20);
    Connect();
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    const QString first = DataFolder() + u'/' + DownloadName(sim.RecordedParams());
    prompter.fileAnswers.push_back(first);
    frame->RunCommand(cmd::kReceiveData);
    frame->OnDownloadTimer();
    RunPosted();
    ASSERT_EQ(frame->RecordPath(), first);
    QString second = first;
    second.replace(QStringLiteral(".QXRec"), QStringLiteral("-2.QXRec"));
    for (int round = 0; round < 2; ++round) {
        frame->RunCommand(cmd::kReceiveData);
        frame->OnDownloadTimer();
        RunPosted();  // cancelled
        EXPECT_EQ(prompter.fileRequests.back().initialPath, second) << round;
        // Not even when the open record's file is gone.
        QFile::remove(first);
    }
}

TEST_F(Download, PausesKeepThePopupPaintingButHoldUserInput) {
    // The real pause: timers and paint events run, and it lasts about as long as asked.
    bool timerRan = false;
    QTimer::singleShot(5, [&] { timerRan = true; });
    QElapsedTimer clock;
    clock.start();
    CMainFrame::PauseKeepingPaint(40);
    EXPECT_TRUE(timerRan);
    EXPECT_GE(clock.elapsed(), 35);
}

// A saved download joins the window's library once; a library that cannot be opened is reported
// with why, and the download stays saved and shown.
TEST_F(Download, ASavedDownloadJoinsTheLibraryWhichNeverFailsIt) {
    Make({1});
    FinishedRecording(bus->At(0), 45);
    Connect();
    const auto download = [&](const QString& name) {
        prompter.fileAnswers.push_back(PathIn(name));
        frame->RunCommand(cmd::kReceiveData);
        frame->OnDownloadTimer();
        RunPosted();
    };
    download(QStringLiteral("room1.QXRec"));
    EXPECT_EQ(prompter.messages.size(), 1u);  // the question only
    {
        OpenedLibrary opened =
            OpenLibrary(frame->LibraryLocation().toStdString(), LibraryOpen::kExisting);
        ASSERT_TRUE(opened.library) << opened.message;
        std::vector<RecordingEntry> list;
        ASSERT_TRUE(opened.library->List({}, list));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].recording.totals.samples, 45);
        ASSERT_EQ(list[0].files.size(), 1u);
        EXPECT_EQ(QString::fromStdString(list[0].files[0].file.path),
                  PathIn(QStringLiteral("room1.QXRec")));
    }

    ASSERT_TRUE(QFile::remove(frame->LibraryLocation()));
    ASSERT_TRUE(QDir().mkpath(frame->LibraryLocation()));  // a folder where the library was
    prompter.messages.clear();
    download(QStringLiteral("room2.QXRec"));
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[1].icon, PromptIcon::Warning);
    EXPECT_TRUE(prompter.messages[1].text.startsWith(
        QStringLiteral("记录文件 %1 已保存,但没有加入记录库:\n")
            .arg(PathIn(QStringLiteral("room2.QXRec")))))
        << prompter.messages[1].text.toStdString();
    EXPECT_TRUE(prompter.messages[1].text.contains(frame->LibraryLocation()));
    EXPECT_FALSE(frame->RecordUnsaved());
    EXPECT_EQ(frame->RecordPath(), PathIn(QStringLiteral("room2.QXRec")));
    EXPECT_EQ(QFileInfo(PathIn(QStringLiteral("room2.QXRec"))).size(), 96 + 45 * 3);
}

// With the library on a server (the settings' Database=), a download the server does not get is
// kept in the local library and the status bar says so, without a dialog; the retry timer runs,
// a sync asked for from the menu warns while the server is away, and the next sync sends it.
TEST_F(Download, WithTheLibraryOnAServerADownloadItMissesIsSentLater) {
    std::atomic<bool> serverUp = false;  // the server is opened on worker threads
    const std::string serverFile = PathIn(QStringLiteral("server.sqlite")).toStdString();
    SetServerOpener([&](const std::string&, LibraryOpen) {
        OpenedLibrary opened;
        if (!serverUp) {
            opened.error = {LibraryFault::kFailed, "could not connect to server", 0};
            opened.message = "no server";
            return opened;
        }
        opened.library = std::make_unique<RecordLibrary>(
            SqliteLibraryStore::Open(serverFile, SqliteLibraryStore::OpenMode::kCreate, nullptr));
        return opened;
    });
    {
        QSettings store{QLatin1String(AppSettings::kOrganisation),
                        QLatin1String(AppSettings::kApplication)};
        store.setValue(QStringLiteral("Library/Database"), QStringLiteral("postgresql://site/qx"));
    }
    const auto settle = [&] {
        for (int i = 0; i < 1000 && frame->LibrarySyncRunning(); ++i) {
            QThread::msleep(5);
            RunPosted();
        }
        ASSERT_FALSE(frame->LibrarySyncRunning());
    };
    const auto samplesIn = [](const std::string& location) {
        LibraryCheck check;
        OpenedLibrary opened = OpenLibrary(location, LibraryOpen::kExisting);
        return opened.library && opened.library->Check(check) ? check.samples : -1;
    };
    Make({1});
    settle();  // the sync at start: nothing local yet
    EXPECT_FALSE(frame->LibrarySyncPending());
    EXPECT_TRUE(frame->SyncAction()->isEnabled());
    FinishedRecording(bus->At(0), 45);
    Connect();
    prompter.fileAnswers.push_back(PathIn(QStringLiteral("room.QXRec")));
    frame->RunCommand(cmd::kReceiveData);
    frame->OnDownloadTimer();
    RunPosted();
    frame->LibraryWork().WaitIdle();          // the server is tried off the window's thread
    EXPECT_EQ(prompter.messages.size(), 1u);  // the question only
    EXPECT_TRUE(frame->statusBar()->currentMessage().startsWith(
        QStringLiteral("记录库服务器没有收到 room.QXRec")));
    EXPECT_TRUE(frame->statusBar()->toolTip().contains(QStringLiteral("qxlog-cli library sync")));
    EXPECT_TRUE(frame->LibrarySyncPending());
    EXPECT_EQ(samplesIn(frame->LocalLibraryLocation().toStdString()), 45);
    // The library view shows the PC's own library meanwhile, and says why.
    CLibraryView& view = *frame->LibraryView();
    view.Refresh();
    view.Work().WaitIdle();
    EXPECT_EQ(view.ShownLocation(), frame->LocalLibraryLocation());
    EXPECT_TRUE(view.Notice()->text().startsWith(QStringLiteral("记录库服务器现在不能使用")))
        << view.Notice()->text().toStdString();
    EXPECT_EQ(view.List()->topLevelItemCount(), 1);
    frame->show();
    RunPosted();
    SaveScreenshot(*frame, QStringLiteral("main_frame_library_server_missed.png"));

    frame->SyncAction()->trigger();  // asked for while the server is away: a warning
    settle();
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[1].icon, PromptIcon::Warning);
    EXPECT_TRUE(prompter.messages[1].text.contains(QStringLiteral("could not connect")));

    serverUp = true;
    frame->SyncLibrary(false);  // as the retry timer does
    settle();
    EXPECT_EQ(prompter.messages.size(), 2u);
    EXPECT_FALSE(frame->LibrarySyncPending());
    EXPECT_EQ(frame->statusBar()->currentMessage(),
              QStringLiteral("已同步到记录库服务器: 记录 1 个, 记录文件 1 个, 新样本 45 个"));
    EXPECT_EQ(samplesIn(serverFile), 45);
    view.Refresh();
    view.Work().WaitIdle();
    EXPECT_EQ(view.ShownLocation(), QStringLiteral("postgresql://site/qx"));
    EXPECT_TRUE(view.Notice()->isHidden());
    frame->show();
    RunPosted();
    SaveScreenshot(*frame, QStringLiteral("main_frame_library_synced.png"));

    QSettings{QLatin1String(AppSettings::kOrganisation), QLatin1String(AppSettings::kApplication)}
        .remove(QStringLiteral("Library"));
    SetServerOpener({});
}

// A Database= setting holding a password is not used: the window keeps its data folder's
// library and the status bar says where the password belongs.
TEST_F(Download, ALibrarySettingWithAPasswordIsRefused) {
    QSettings store{QLatin1String(AppSettings::kOrganisation),
                    QLatin1String(AppSettings::kApplication)};
    store.setValue(QStringLiteral("Library/Database"),
                   QStringLiteral("postgresql://qx:secret@site/qx"));
    store.sync();
    Make({1});
    EXPECT_EQ(frame->LibraryLocation(), frame->LocalLibraryLocation());
    EXPECT_FALSE(frame->SyncAction()->isEnabled());
    EXPECT_TRUE(frame->statusBar()->currentMessage().contains(QStringLiteral("~/.pgpass")));
    EXPECT_FALSE(frame->statusBar()->currentMessage().contains(QStringLiteral("secret")));
    store.remove(QStringLiteral("Library"));
}

}  // namespace
}  // namespace qx::test
