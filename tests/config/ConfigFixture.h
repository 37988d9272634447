#pragma once
// Small helpers of the configuration program's tests: reading a value back,
// and typing into a window as the user would.
#include "platform/Dataset.h"
#include "platform/Dialogs.h"
#include "platform/Money.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QtTest>

namespace ktv::test {

inline QString S(const char *s) { return QString::fromUtf8(s); }

inline int count(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {})
{
    return scalar(db, sql, params).toInt();
}
inline QString text(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {})
{
    return scalar(db, sql, params).toString().trimmed();
}
inline QString money(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {})
{
    return Money::fromVariant(scalar(db, sql, params)).toString();
}

// Types into a widget as the user would, one character at a time (Chinese too).
inline void type(QWidget *w, const QString &t)
{
    for (const QChar c : t) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Types into an edit, replacing its text.
inline void retype(QLineEdit *e, const QString &t)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    type(e, t);
}

// The window with the message it showed beside it, as one picture.
inline void screenshot(QWidget *window, const dlg::Record &message, const QString &file)
{
    const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    auto box = dlg::makeMessageBox(window, message.text, message.title, message.icon, false);
    box->show();
    QApplication::processEvents();
    const QPixmap w = window->grab(), b = box->grab();
    QPixmap both(w.width() + b.width() + 20, qMax(w.height(), b.height()));
    both.fill(Qt::darkGray);
    QPainter p(&both);
    p.drawPixmap(0, 0, w);
    p.drawPixmap(w.width() + 20, (both.height() - b.height()) / 2, b);
    p.end();
    both.save(dir + QLatin1Char('/') + file);
}

} // namespace ktv::test
