#pragma once
// The application object of every program: sets the fonts and shows an
// exception that reaches the event loop instead of ending the program.
#include <QApplication>
#include <QToolButton>

namespace ktv {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv, const QString &programName);
    bool notify(QObject *receiver, QEvent *event) override;
    // The standard exception display (also used by the program entries).
    static void showException(const std::exception_ptr &e);
    // What the exception display says about e (a database error is logged).
    static QString exceptionText(const std::exception_ptr &e);
    static QString exceptionTitle;
};

// Qt's own texts in Chinese (standard buttons 确定, 取消, 是, 否) and the
// Chinese locale for dates and numbers, whatever the system's locale is.
// False when Qt's Chinese translation is not installed.
bool useChineseLocale();

// The CJK-capable font families in order of preference.
QStringList cjkFontFamilies();
QFont uiFont(int pointSize = 10, bool bold = false);
// A toolbar's text-only button (at least 62 x 34, never taking the focus).
QToolButton *textToolButton(QWidget *parent, const char *name, const QString &text, bool checkable = false);

} // namespace ktv
