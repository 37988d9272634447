#pragma once
// The main of a test binary that also runs as another station: started
// again with "--child ARGS...", it calls childMain(ARGS) instead of the tests.
#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QtTest>

#define KTV_TEST_MAIN_WITH_CHILD(TestClass, childMain)                                                  \
    int main(int argc, char **argv)                                                                   \
    {                                                                                                 \
        QApplication app(argc, argv);                                                                 \
        if (argc >= 4 && QByteArray(argv[1]) == "--child") {                                         \
            QStringList args;                                                                         \
            for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);                   \
            return childMain(args);                                                                   \
        }                                                                                             \
        TestClass t;                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                    \
        return QTest::qExec(&t, argc, argv);                                                          \
    }
