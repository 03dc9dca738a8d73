// Runs a script in the page of an embedded browser and waits for its
// result, for the tests that drive the service's pages.
#pragma once

#include "CMyWebBrowser.h"

#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>

// The script's result; an invalid value (and a failed expectation) when
// none came within `timeoutMs`. A result that comes later lands in a state
// the callback shares and goes nowhere.
inline QVariant runPageScript(Zel::CMyWebBrowser* browser, const QString& script, int timeoutMs)
{
    struct Answer {
        QVariant value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    browser->view()->page()->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->done; }, timeoutMs))
        << "the script never answered: " << script.toStdString();
    return answer->value;
}
