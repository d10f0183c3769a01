#pragma once
// Helpers of the account tests: waiting for futures on the event loop and a
// backend client wired to the local TLS test backend.
#include "account/BackendClient.h"
#include "account/QtHttpClient.h"
#include "core/AsyncSupport.h"
#include "support/TestWait.h"
#include "support/backend/TestAuthServer.h"
#include "support/backend/TestBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

// The future's result; a failed future rethrows.
template<class T>
T waitFor(QFuture<T> future)
{
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); })) << "future never finished";
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// The future's error as its text form; empty when it succeeded.
template<class T>
QString failureOf(QFuture<T> future)
{
    try {
        waitFor(future);
    } catch (...) {
        return errorText(std::current_exception());
    }
    return QString();
}

// An HTTP client that trusts the test CA.
inline std::shared_ptr<QtHttpClient> trustingClient(int connectTimeoutMs = 8000)
{
    return std::make_shared<QtHttpClient>(connectTimeoutMs,
                                          QList<QSslCertificate>{TestCertificates::instance().caCertificate});
}

#define REQUIRE_TEST_CERTIFICATES()                                                                                    \
    if (!TestCertificates::instance().isValid())                                                                       \
    GTEST_FAIL() << TestCertificates::instance().error.toStdString()
