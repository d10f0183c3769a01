#include "core/AsyncValue.h"
#include "core/Providers.h"
#include "core/SharedPreferencesProvider.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {
int counterCreations = 0;
int counterDisposals = 0;

const StateProvider<int> counterProvider(
    [](ProviderRef &ref) {
        ++counterCreations;
        ref.onDispose([] { ++counterDisposals; });
        return 1;
    },
    "counterProvider");

int doubledBuilds = 0;
const Provider<int> doubledProvider(
    [](ProviderRef &ref) {
        ++doubledBuilds;
        return ref.watch(counterProvider) * 2;
    },
    "doubledProvider");

struct Service {
    int value;
};
const Provider<std::shared_ptr<Service>> serviceProvider(
    [](ProviderRef &ref) { return std::make_shared<Service>(Service{ref.watch(doubledProvider)}); }, "serviceProvider");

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
    int builds = 0;
    void fail() { setState(AsyncValue<QString>::error(QStringLiteral("offline"), state().valueOrNull())); }

protected:
    AsyncValue<QString> build() override
    {
        ++builds;
        return AsyncValue<QString>::data(QString::number(ref().watch(counterProvider)));
    }
};
const NotifierProvider<Label> labelProvider("labelProvider");

const ProviderFamily<QString, QString> greetingFamily(
    [](ProviderRef &ref, const QString &name) { return name + QString::number(ref.watch(counterProvider)); },
    "greetingFamily");

extern const Provider<int> loopA;
const Provider<int> loopB([](ProviderRef &ref) { return ref.watch(loopA); }, "loopB");
const Provider<int> loopA([](ProviderRef &ref) { return ref.watch(loopB); }, "loopA");

class ProvidersTest : public ::testing::Test
{
protected:
    void SetUp() override { counterCreations = counterDisposals = doubledBuilds = 0; }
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
    first.notifier(counterProvider)->setState(5);
    EXPECT_EQ(second.read(counterProvider), 1);
    EXPECT_EQ(first.read(counterProvider), 5);
    EXPECT_EQ(counterCreations, 2);
}

TEST_F(ProvidersTest, ListenersSeeChangesButNotEqualValues)
{
    ProviderContainer container;
    std::vector<std::pair<int, int>> seen;
    auto subscription = container.listen(counterProvider, [&](const int &previous, const int &next) {
        seen.emplace_back(previous, next);
    });
    auto controller = container.notifier(counterProvider);
    controller->setState(3);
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
    auto subscription = container.listen(serviceProvider,
        [&](const std::shared_ptr<Service> &, const std::shared_ptr<Service> &next) { doubled.push_back(next->value); });
    EXPECT_EQ(container.read(serviceProvider)->value, 2);

    container.notifier(counterProvider)->setState(4);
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
    container.invalidate(counterProvider);
    EXPECT_EQ(counterDisposals, 1);
    EXPECT_FALSE(container.exists(counterProvider));
    EXPECT_EQ(counterCreations, 1);
    EXPECT_EQ(container.read(counterProvider), 1);
    EXPECT_EQ(counterCreations, 2);
}

TEST_F(ProvidersTest, ContainerEndDisposesAndUnmountsNotifiers)
{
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
    EXPECT_THROW(plain.read(sharedPreferencesProvider), std::logic_error);

    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store), counterProvider.overrideWithValue(7),
                                 doubledProvider.overrideWith([](ProviderRef &) { return -1; })});
    EXPECT_EQ(container.read(sharedPreferencesProvider), store);
    EXPECT_EQ(container.read(counterProvider), 7);
    EXPECT_EQ(container.read(doubledProvider), -1);
    EXPECT_EQ(counterCreations, 0);
}

TEST_F(ProvidersTest, CircularDependencyThrows)
{
    ProviderContainer container;
    EXPECT_THROW(container.read(loopA), std::logic_error);
}

TEST_F(ProvidersTest, WidgetsFindTheirEnginesContainer)
{
    ProviderContainer container;
    QObject root;
    QObject child(&root);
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
    EXPECT_EQ(&greetingFamily(QStringLiteral("a")), &greetingFamily(QStringLiteral("a")));
    EXPECT_NE(&greetingFamily(QStringLiteral("a")), &greetingFamily(QStringLiteral("b")));
    ProviderContainer container({greetingFamily(QStringLiteral("b")).overrideWithValue(QStringLiteral("fixed"))});
    EXPECT_EQ(container.read(greetingFamily(QStringLiteral("a"))), QStringLiteral("a1"));
    EXPECT_EQ(container.read(greetingFamily(QStringLiteral("b"))), QStringLiteral("fixed"));
    container.notifier(counterProvider)->setState(3);
    EXPECT_EQ(container.read(greetingFamily(QStringLiteral("a"))), QStringLiteral("a3"));
}
