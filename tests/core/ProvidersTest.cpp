/*
 * Tests a container that creates provider values on demand, caches them and rebuilds them when
 * something they watch changes. The providers are constants at file level that describe how to
 * make a value, while the values live in each test's container. Calling watch inside a create
 * function links two providers, so setting or invalidating a source travels down that link to
 * dependents and then to listeners. Global counters record how often create functions run, and the
 * fixture resets them, which lets tests tell a rebuild from a cached read.
 */
#include "core/Providers.h"
#include "core/AsyncValue.h"
#include "core/SharedPreferencesProvider.h"

#include <QObject>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {
int counterCreations = 0;
int counterDisposals = 0;

// The source most tests change. The disposal callback is registered anew by each creation, so the
// two counters together show whether an old value was released before or without a new one being
// made.
const StateProvider<int> counterProvider(
    [](ProviderRef &ref) {
        ++counterCreations;
        ref.onDispose([] { ++counterDisposals; });
        return 1;
    },
    "counterProvider");

int doubledBuilds = 0;
// Watching links this provider to the counter: with the counter at 1 it gives 2, and at 4 it is
// rebuilt to give 8.
const Provider<int> doubledProvider(
    [](ProviderRef &ref) {
        ++doubledBuilds;
        return ref.watch(counterProvider) * 2;
    },
    "doubledProvider");

struct Service {
    int value;
};
// End of a chain of three: counter, doubled, service. Each rebuild makes a new object, so the
// pointer differs even when the number inside is the same.
const Provider<std::shared_ptr<Service>>
    serviceProvider([](ProviderRef &ref) { return std::make_shared<Service>(Service{ref.watch(doubledProvider)}); },
                    "serviceProvider");

// build gives the starting state and watches nothing, so afterwards the state changes only through
// rename, which replaces it through setState.
class Greeting : public Notifier<QString>
{
public:
    void rename(const QString &name) { setState(QStringLiteral("Hello ") + name); }

protected:
    QString build() override { return QStringLiteral("Hello"); }
};
const NotifierProvider<Greeting> greetingProvider("greetingProvider");

// A notifier whose state follows another provider and can also be set.
class Label : public Notifier<AsyncValue<QString>>
{
public:
    // Counted per object, not globally: a count of 2 on one instance proves that the same notifier
    // was built again and not replaced.
    int builds = 0;
    // The error carries the last value along, so readers can go on showing it while reporting the
    // failure.
    void fail() { setState(AsyncValue<QString>::error(QStringLiteral("offline"), state().valueOrNull())); }

protected:
    AsyncValue<QString> build() override
    {
        ++builds;
        return AsyncValue<QString>::data(QString::number(ref().watch(counterProvider)));
    }
};
const NotifierProvider<Label> labelProvider("labelProvider");

// One create function serves each argument, and every resulting provider watches the same counter:
// "a" gives "a1" while the counter is 1.
const ProviderFamily<QString, QString> greetingFamily(
    [](ProviderRef &ref, const QString &name) { return name + QString::number(ref.watch(counterProvider)); },
    "greetingFamily");

// Declared ahead because loopB's function names it. Neither function runs until a container reads
// one of them, when both constants exist.
extern const Provider<int> loopA;
const Provider<int> loopB([](ProviderRef &ref) { return ref.watch(loopA); }, "loopB");
const Provider<int> loopA([](ProviderRef &ref) { return ref.watch(loopB); }, "loopA");

// A diamond: source -> plusOne and source -> timesTen, both watched by sum; parity feeds a
// dependent that must not rebuild when parity stays the same.
const StateProvider<int> sourceProvider([](ProviderRef &) { return 1; }, "sourceProvider");
const Provider<int> plusOneProvider([](ProviderRef &ref) { return ref.watch(sourceProvider) + 1; }, "plusOneProvider");
const Provider<int> timesTenProvider([](ProviderRef &ref) { return ref.watch(sourceProvider) * 10; },
                                     "timesTenProvider");
int sumBuilds = 0;
const Provider<std::pair<int, int>> sumProvider(
    [](ProviderRef &ref) {
        ++sumBuilds;
        return std::pair(ref.watch(plusOneProvider), ref.watch(timesTenProvider));
    },
    "sumProvider");
// Turns many source values into two. A step from 2 to 4 changes the source but not this result,
// which is where propagation should stop.
const Provider<bool> evenProvider([](ProviderRef &ref) { return ref.watch(sourceProvider) % 2 == 0; }, "evenProvider");
int parityLabelBuilds = 0;
const Provider<QString> parityLabelProvider(
    [](ProviderRef &ref) {
        ++parityLabelBuilds;
        return ref.watch(evenProvider) ? QStringLiteral("even") : QStringLiteral("odd");
    },
    "parityLabelProvider");

// Fails for one source value; its dependent fails with it.
const Provider<int> fragileProvider(
    [](ProviderRef &ref) {
        // The source is watched before the throw, so the link exists even when the build fails and
        // a later source value can bring this provider back.
        const int value = ref.watch(sourceProvider);
        if (value == 13)
            throw std::runtime_error("unlucky");
        return value;
    },
    "fragileProvider");
const Provider<int> fragileTwiceProvider([](ProviderRef &ref) { return ref.watch(fragileProvider) * 2; },
                                         "fragileTwiceProvider");

class ProvidersTest : public ::testing::Test
{
protected:
    // The counters outlive each test, so without this reset the exact counts expected below would
    // depend on which tests ran earlier.
    void SetUp() override { counterCreations = counterDisposals = doubledBuilds = sumBuilds = parityLabelBuilds = 0; }
};
} // namespace

TEST_F(ProvidersTest, CreatesLazilyOncePerContainer)
{
    ProviderContainer first;
    EXPECT_EQ(counterCreations, 0);
    EXPECT_FALSE(first.exists(counterProvider));
    EXPECT_EQ(first.read(counterProvider), 1);
    EXPECT_EQ(first.read(counterProvider), 1);
    EXPECT_EQ(counterCreations, 1);

    // Another engine's container shares nothing.
    ProviderContainer second;
    // Changing the value in one container must leave the other at its initial 1. The two creations
    // counted below are one for each container.
    first.notifier(counterProvider)->setState(5);
    EXPECT_EQ(second.read(counterProvider), 1);
    EXPECT_EQ(first.read(counterProvider), 5);
    EXPECT_EQ(counterCreations, 2);
}

TEST_F(ProvidersTest, ListenersSeeChangesButNotEqualValues)
{
    ProviderContainer container;
    std::vector<std::pair<int, int>> seen;
    // Listening does not report the current value: the first pair seen is the change from 1 to 3.
    auto subscription = container.listen(
        counterProvider, [&](const int &previous, const int &next) { seen.emplace_back(previous, next); });
    auto controller = container.notifier(counterProvider);
    controller->setState(3);
    // Equal to the current state, so it is dropped. Without that check a pair {3, 3} would stand
    // between the two expected ones.
    controller->setState(3);
    controller->update([](const int &value) { return value + 1; });
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 3}, {3, 4}}));

    subscription.close();
    controller->setState(10);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ProvidersTest, WatchRebuildsDependentsAndDisposesOldValues)
{
    ProviderContainer container;
    std::vector<int> doubled;
    auto subscription =
        container.listen(serviceProvider, [&](const std::shared_ptr<Service> &, const std::shared_ptr<Service> &next) {
            doubled.push_back(next->value);
        });
    EXPECT_EQ(container.read(serviceProvider)->value, 2);

    container.notifier(counterProvider)->setState(4);
    // The repeated 4 must not travel down the chain: doubled is built once at the start and once
    // for the first 4, which makes 2.
    container.notifier(counterProvider)->setState(4);
    EXPECT_EQ(doubled, std::vector<int>{8});
    EXPECT_EQ(doubledBuilds, 2);

    // Invalidating the source disposes it and, because it is watched, rebuilds the chain at once.
    container.invalidate(counterProvider);
    EXPECT_EQ(counterDisposals, 1);
    EXPECT_EQ(counterCreations, 2);
    EXPECT_EQ(doubled, (std::vector<int>{8, 2}));
}

TEST_F(ProvidersTest, UnwatchedProvidersRebuildOnNextRead)
{
    ProviderContainer container;
    EXPECT_EQ(container.read(counterProvider), 1);
    // Nothing listens here, so the value is disposed at once but made again only by the next read.
    // The creation count stays at 1 until then.
    container.invalidate(counterProvider);
    EXPECT_EQ(counterDisposals, 1);
    EXPECT_FALSE(container.exists(counterProvider));
    EXPECT_EQ(counterCreations, 1);
    EXPECT_EQ(container.read(counterProvider), 1);
    EXPECT_EQ(counterCreations, 2);
}

TEST_F(ProvidersTest, ContainerEndDisposesAndUnmountsNotifiers)
{
    // Both are declared outside the inner scope so that they outlive the container, as a widget
    // holding on to a notifier might.
    std::shared_ptr<Greeting> greeting;
    ProviderSubscription subscription;
    {
        ProviderContainer container;
        greeting = container.notifier(greetingProvider);
        subscription = container.listen(greetingProvider, [](const QString &, const QString &) {});
        container.read(counterProvider);
        greeting->rename(QStringLiteral("Ada"));
        EXPECT_EQ(container.read(greetingProvider), QStringLiteral("Hello Ada"));
        EXPECT_TRUE(greeting->mounted());
    }
    EXPECT_EQ(counterDisposals, 1);
    EXPECT_FALSE(greeting->mounted());
    EXPECT_FALSE(subscription.isActive());
    greeting->rename(QStringLiteral("late")); // ignored, no crash
    subscription.close();
}

TEST_F(ProvidersTest, OverridesReplaceCreateFunctions)
{
    auto store = std::make_shared<PreferencesStore>(QStringLiteral("/nonexistent/prefs.json"));
    ProviderContainer plain;
    // This provider has no usable default: a container must override it before anything reads it.
    EXPECT_THROW(plain.read(sharedPreferencesProvider), std::logic_error);

    // Overrides stand in for the create functions. The counter's own function never runs, and
    // doubled gives -1 instead of the 14 that twice 7 would make.
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store),
                                 counterProvider.overrideWithValue(7),
                                 doubledProvider.overrideWith([](ProviderRef &) { return -1; })});
    EXPECT_EQ(container.read(sharedPreferencesProvider), store);
    EXPECT_EQ(container.read(counterProvider), 7);
    EXPECT_EQ(container.read(doubledProvider), -1);
    EXPECT_EQ(counterCreations, 0);
}

TEST_F(ProvidersTest, CircularDependencyThrows)
{
    ProviderContainer container;
    // Reading loopA builds loopB, which asks for loopA while it is still being built. The
    // container has to notice this, or the two would call each other without end.
    EXPECT_THROW(container.read(loopA), std::logic_error);
}

TEST_F(ProvidersTest, WidgetsFindTheirEnginesContainer)
{
    ProviderContainer container;
    QObject root;
    QObject child(&root);
    // Nothing is attached yet, so the search gives null. After attaching to the root, the child
    // finds the container through its parent.
    EXPECT_EQ(providerContainerOf(&child), nullptr);
    attachProviderContainer(&root, &container);
    EXPECT_EQ(providerContainerOf(&child), &container);
}

TEST_F(ProvidersTest, NotifiersRebuildInPlaceWhenWhatTheyWatchChanges)
{
    ProviderContainer container;
    std::vector<AsyncValue<QString>> seen;
    auto subscription = container.listen(labelProvider, [&](const auto &, const auto &next) { seen.push_back(next); });
    auto label = container.notifier(labelProvider);
    container.notifier(counterProvider)->setState(2);
    // Holders of a notifier may keep their pointer, because a rebuild runs build again on the same
    // object.
    EXPECT_EQ(container.notifier(labelProvider), label);
    EXPECT_EQ(label->builds, 2);
    label->fail();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(*seen[0].valueOrNull(), QStringLiteral("2"));
    EXPECT_TRUE(seen[1].hasError());
    EXPECT_EQ(seen[1].errorText(), QStringLiteral("offline"));
    EXPECT_EQ(seen[1].valueOr(QString()), QStringLiteral("2"));
}

TEST_F(ProvidersTest, FamiliesGiveOneProviderPerArgument)
{
    // Addresses are compared because a provider's identity is what ties it to its value: the
    // override for "b" only works if later calls return that same provider.
    EXPECT_EQ(&greetingFamily(QStringLiteral("a")), &greetingFamily(QStringLiteral("a")));
    EXPECT_NE(&greetingFamily(QStringLiteral("a")), &greetingFamily(QStringLiteral("b")));
    ProviderContainer container({greetingFamily(QStringLiteral("b")).overrideWithValue(QStringLiteral("fixed"))});
    EXPECT_EQ(container.read(greetingFamily(QStringLiteral("a"))), QStringLiteral("a1"));
    EXPECT_EQ(container.read(greetingFamily(QStringLiteral("b"))), QStringLiteral("fixed"));
    container.notifier(counterProvider)->setState(3);
    // Nobody listens to this provider, yet the read must not return the stale "a1".
    EXPECT_EQ(container.read(greetingFamily(QStringLiteral("a"))), QStringLiteral("a3"));
}

TEST_F(ProvidersTest, DiamondRebuildsOnceAndNeverShowsAMixOfOldAndNew)
{
    ProviderContainer container;
    std::vector<std::pair<int, int>> seen;
    auto sumSubscription = container.listen(sumProvider, [&](const auto &, const auto &next) { seen.push_back(next); });
    // Listeners hear of a change only after everything downstream was rebuilt.
    std::vector<std::pair<int, int>> sumWhenSourceHeard;
    // Reads the sum from inside a source listener. If listeners ran before the rebuilds, this
    // would record the old {2, 10} or rebuild the sum early.
    auto sourceSubscription = container.listen(
        sourceProvider, [&](const int &, const int &) { sumWhenSourceHeard.push_back(container.read(sumProvider)); });
    auto parity = container.listen(parityLabelProvider, [](const QString &, const QString &) {});
    EXPECT_EQ(sumBuilds, 1);
    EXPECT_EQ(parityLabelBuilds, 1);

    container.notifier(sourceProvider)->setState(2);
    // Both branches changed, but the sum is built once. A build for each branch would count 3 and
    // could show {3, 10} or {2, 20} in between.
    EXPECT_EQ(sumBuilds, 2);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 20}}));
    EXPECT_EQ(sumWhenSourceHeard, (std::vector<std::pair<int, int>>{{3, 20}}));
    EXPECT_EQ(parityLabelBuilds, 2);

    // Parity stays even: its dependent is checked but not rebuilt.
    container.notifier(sourceProvider)->setState(4);
    EXPECT_EQ(sumBuilds, 3);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 20}, {5, 40}}));
    EXPECT_EQ(parityLabelBuilds, 2);

    // Invalidating the source is one propagation too.
    container.invalidate(sourceProvider);
    EXPECT_EQ(sumBuilds, 4);
    // The source returns to 1, so the sum is 1 + 1 and 1 * 10.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 20}, {5, 40}, {2, 10}}));
}

TEST_F(ProvidersTest, ARebuildThatThrowsFailsItsDependentsUntilTheInputRecovers)
{
    ProviderContainer container;
    std::vector<int> seen;
    auto subscription =
        container.listen(fragileTwiceProvider, [&](const int &, const int &next) { seen.push_back(next); });
    auto source = container.notifier(sourceProvider);

    source->setState(13); // logged, not thrown at the writer
    EXPECT_TRUE(seen.empty());
    // The failed provider keeps no value, not even the one from before, so reads throw instead of
    // returning outdated data.
    EXPECT_FALSE(container.exists(fragileProvider));
    EXPECT_THROW(container.read(fragileTwiceProvider), std::runtime_error);
    EXPECT_THROW(container.read(fragileProvider), std::runtime_error);

    source->setState(4);
    EXPECT_EQ(container.read(fragileTwiceProvider), 8);
    source->setState(5);
    // Recovery to 8 is not reported to the listener. The next step is, with 5 * 2 = 10.
    EXPECT_EQ(seen, std::vector<int>{10});

    // A listener that throws: the others still hear of the change, then the writer sees the error.
    auto throwing =
        container.listen(sourceProvider, [](const int &, const int &) { throw std::runtime_error("listener"); });
    // The state is already 6 when the error reaches the writer, so catching it does not mean the
    // change was undone.
    EXPECT_THROW(source->setState(6), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<int>{10, 12}));
    EXPECT_EQ(container.read(fragileTwiceProvider), 12);
}

TEST_F(ProvidersTest, UseFromAnotherThreadThrows)
{
    ProviderContainer container;
    EXPECT_EQ(container.read(counterProvider), 1);
    bool threw = false;
    std::thread other([&] {
        // Caught inside the thread, since an exception leaving a thread's function ends the
        // program. The flag is read only after join, so the two threads do not race on it.
        try {
            container.read(counterProvider);
        } catch (const std::logic_error &) {
            threw = true;
        }
    });
    other.join();
    EXPECT_TRUE(threw);
}
