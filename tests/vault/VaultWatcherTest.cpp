#include "vault/VaultWatcher.h"
#include "TestSupport.h"
#include "VaultTesting.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace zelk;
using namespace std::chrono_literals;

namespace {

// Counts the watcher's calls and lets the test wait for them.
class CallCounter
{
public:
    VaultWatcher::Callback callback()
    {
        return [this] {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_calls;
            m_changed.notify_all();
        };
    }
    // Waits until at least `count` calls arrived or the time is up; returns the calls so far.
    int waitFor(int count, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait_for(guard, limit, [&] { return m_calls >= count; });
        return m_calls;
    }
    int calls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_calls = 0;
};

void git(const QString &vault, const QStringList &arguments)
{
    test::run(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Test"), QStringLiteral("-c"),
                                                 QStringLiteral("user.email=test@example.com")} + arguments, vault);
}

// Makes a hidden change and waits until the watcher has decided a batch after it: changes
// made before were seen and decided by then, without waiting out a time.
void settle(const VaultWatcher &watcher, const QString &root)
{
    static int round = 0;
    const std::size_t before = watcher.batchesDecided();
    QFile file(root + QStringLiteral("/.settle"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(++round));
    file.close();
    ASSERT_TRUE(watcher.waitForBatches(before + 1, 10s));
}

struct BatchCase
{
    const char *name;
    QStringList paths;
    bool calls;
};

void PrintTo(const BatchCase &c, std::ostream *os) { *os << c.name; }

class VaultWatcherPaths : public ::testing::TestWithParam<BatchCase>
{
};

} // namespace

TEST_P(VaultWatcherPaths, WhichBatchesCount)
{
    EXPECT_EQ(VaultWatcher::isVisibleChange(QStringLiteral("/v"), GetParam().paths), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Batches, VaultWatcherPaths,
    ::testing::Values(BatchCase{"SettingsFile", {QStringLiteral("/v/.zelk/appearance.json")}, false},
                      BatchCase{"GitInternals", {QStringLiteral("/v/.git/index"), QStringLiteral("/v/.git/objects/ab/cd")}, false},
                      BatchCase{"HiddenFilesAndFolders", {QStringLiteral("/v/Inbox/.DS_Store"), QStringLiteral("/v/a/.hidden/deep/x.md")}, false},
                      BatchCase{"OneVisibleAmongHidden", {QStringLiteral("/v/.git/index"), QStringLiteral("/v/Inbox/a.md")}, true},
                      BatchCase{"TheRoot", {QStringLiteral("/v")}, true},
                      BatchCase{"TheRootWithSlash", {QStringLiteral("/v/")}, true},
                      BatchCase{"Elsewhere", {QStringLiteral("/elsewhere/x")}, true},
                      BatchCase{"ANameStartingLikeTheRoot", {QStringLiteral("/vx/a.md")}, true},
                      BatchCase{"AFolder", {QStringLiteral("/v/Inbox")}, true},
                      BatchCase{"Nothing", {}, false}),
    [](const ::testing::TestParamInfo<BatchCase> &info) { return std::string(info.param.name); });

TEST(VaultWatcher, GitCheckoutOfHundredsOfNotesIsOneCall)
{
    test::TempFolder dir;
    for (int i = 0; i < 400; ++i)
        dir.writeText(QStringLiteral("Notes/%1/Note %2.md").arg(i % 20).arg(i), QStringLiteral("first %1\n").arg(i));
    git(dir.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    git(dir.path(), {QStringLiteral("add"), QStringLiteral("-A")});
    git(dir.path(), {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("first")});
    git(dir.path(), {QStringLiteral("checkout"), QStringLiteral("-qb"), QStringLiteral("other")});
    for (int i = 0; i < 400; ++i)
        dir.writeText(QStringLiteral("Notes/%1/Note %2.md").arg(i % 20).arg(i), QStringLiteral("second %1\n").arg(i));
    for (int i = 0; i < 50; ++i)
        dir.writeText(QStringLiteral("New/%1/Added %2.md").arg(i % 5).arg(i), QStringLiteral("added\n"));
    git(dir.path(), {QStringLiteral("add"), QStringLiteral("-A")});
    git(dir.path(), {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("second")});
    git(dir.path(), {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});

    CallCounter counter;
    auto watcher = VaultWatcher::start(dir.path(), 1.0, counter.callback());
    ASSERT_TRUE(watcher);

    // Work inside .git and .zelk alone is never reported.
    git(dir.path(), {QStringLiteral("gc"), QStringLiteral("-q")});
    dir.writeText(QStringLiteral(".zelk/appearance.json"), QStringLiteral("{}"));
    dir.writeText(QStringLiteral("Notes/.hidden.md"), QStringLiteral("x"));
    settle(*watcher, dir.path());
    EXPECT_EQ(counter.calls(), 0);

    git(dir.path(), {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("other")});
    EXPECT_EQ(dir.read(QStringLiteral("New/4/Added 49.md")), "added\n");
    EXPECT_EQ(counter.waitFor(1), 1);
    settle(*watcher, dir.path());
    EXPECT_EQ(counter.calls(), 1);

    // Folders that the checkout created are watched too.
    dir.writeText(QStringLiteral("New/3/Later.md"), QStringLiteral("later"));
    EXPECT_EQ(counter.waitFor(2), 2);
}

TEST(VaultWatcher, NewFoldersMovesAndTeardown)
{
    test::TempFolder holder;
    const QString real = holder.mkdir(QStringLiteral("real"));
    const QString linked = holder.file(QStringLiteral("linked"));
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(linked).constData()), 0);

    CallCounter counter;
    auto watcher = VaultWatcher::start(linked, 0.3, counter.callback());
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->root(), real); // reported under the resolved path

    QDir().mkpath(real + QStringLiteral("/A/B/C"));
    EXPECT_EQ(counter.waitFor(1), 1);
    QFile f(real + QStringLiteral("/A/B/C/deep.md"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    EXPECT_EQ(counter.waitFor(2), 2);

    // A folder renamed inside the vault is still watched under its new name.
    ASSERT_TRUE(QDir().rename(real + QStringLiteral("/A"), real + QStringLiteral("/Z")));
    EXPECT_EQ(counter.waitFor(3), 3);
    QFile g(real + QStringLiteral("/Z/B/C/moved.md"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("y");
    g.close();
    EXPECT_EQ(counter.waitFor(4), 4);

    // A folder whose name begins with U+FEFF is watched under its own name.
    const QString marked = real + QStringLiteral("/\uFEFFMarked");
    ASSERT_TRUE(QDir().mkdir(marked));
    EXPECT_EQ(counter.waitFor(5), 5);
    QFile m(marked + QStringLiteral("/in.md"));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("m");
    m.close();
    EXPECT_EQ(counter.waitFor(6), 6);

    // A new hidden folder is never entered.
    QDir().mkpath(real + QStringLiteral("/.cache/x"));
    QFile h(real + QStringLiteral("/.cache/x/y.md"));
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write("z");
    h.close();
    settle(*watcher, real);
    EXPECT_EQ(counter.calls(), 6);

    watcher.reset();
    QFile after(real + QStringLiteral("/after.md"));
    ASSERT_TRUE(after.open(QIODevice::WriteOnly));
    after.write("z");
    after.close();
    // Destroying the watcher ended its thread: nothing can call any more.
    EXPECT_EQ(counter.calls(), 6);
}

TEST(VaultWatcher, LostEventsCountAsAChangeAndNewFoldersAreStillWatched)
{
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    const int limit = limitFile.open(QIODevice::ReadOnly) ? limitFile.readAll().trimmed().toInt() : 0;
    if (limit <= 0 || limit > 1000000)
        GTEST_SKIP() << "no usable inotify queue limit";

    // The first call holds the watcher's thread, so the kernel's queue fills up meanwhile.
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    int calls = 0;
    const auto release = [&] {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    };
    const auto waitFor = [&](int count) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, 10s, [&] { return calls >= count; });
        return calls;
    };

    test::TempFolder dir;
    auto watcher = VaultWatcher::start(dir.path(), 0.1, [&] {
        std::unique_lock<std::mutex> guard(lock);
        ++calls;
        changed.notify_all();
        changed.wait(guard, [&] { return released; });
    });
    ASSERT_TRUE(watcher);
    struct Release { std::function<void()> release; ~Release() { release(); } } releaseFirst{release};

    dir.writeText(QStringLiteral("a.md"), QStringLiteral("a"));
    ASSERT_EQ(waitFor(1), 1);

    // More events than the queue holds, every one on a hidden file: only the lost events can
    // make the next call. Writing the two files in turn keeps the kernel from merging them.
    QFile first(dir.file(QStringLiteral(".first"))), second(dir.file(QStringLiteral(".second")));
    ASSERT_TRUE(first.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    for (int i = 0; i < limit / 2 + 100; ++i) {
        ASSERT_EQ(first.write("x", 1), 1);
        ASSERT_EQ(second.write("x", 1), 1);
    }
    // Made while nothing is queued any more: its creation is one of the lost events.
    dir.mkdir(QStringLiteral("Made"));
    release();
    EXPECT_EQ(waitFor(2), 2);
    settle(*watcher, dir.path());
    EXPECT_EQ(waitFor(2), 2);

    dir.writeText(QStringLiteral("Made/x.md"), QStringLiteral("x"));
    EXPECT_EQ(waitFor(3), 3);
}

TEST(VaultWatcher, NoWatcherForAMissingFolder)
{
    CallCounter counter;
    EXPECT_FALSE(VaultWatcher::start(QStringLiteral("/no/such/vault"), 0.3, counter.callback()));
}
