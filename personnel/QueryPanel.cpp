/*
 * Lays out caption and input pairs for a custom search and turns what they hold into one
 * CustomQuery. The constructor builds the inputs and watches them for Enter, so the key and the
 * start button both end in the runQuery signal. The panel runs no query itself: a listener of that
 * signal reads the criteria through values(). clear() empties the inputs, and the cleared signal
 * follows when the clear button was the cause.
 */
#include "personnel/QueryPanel.h"
#include "personnel/Controls.h"
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace ktv::personnel {

TQueryPanel::TQueryPanel(QWidget *parent, bool files) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelQuery"));
    auto *g = new QGridLayout(this);
    int col = 0, row = 0;
    // Pair number col takes the grid columns col * 2 and col * 2 + 1, and after four pairs the row
    // advances. The order of the calls below is therefore the layout on screen.
    auto place = [&](const QString &caption, QWidget *w) {
        g->addWidget(new QLabel(caption, this), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
        if (++col == 4) { col = 0; ++row; }
        w->installEventFilter(this);
    };
    auto combo = [&](const char *name, const QString &caption, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->addItems(items);
        // Adding items to an empty combo selects the first one; -1 blanks it again, so an
        // untouched box yields an empty criterion.
        c->setCurrentIndex(-1);
        place(caption, c);
        return c;
    };
    auto edit = [&](const char *name, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        place(caption, e);
        return e;
    };
    CBSex = combo("CBSex", QStringLiteral("性别："), {QStringLiteral("男"), QStringLiteral("女")});
    // The two birth dates, each with its small calendar.
    auto dateEdit = [&](const char *name, const QString &caption) {
        auto *cell = new QWidget(this);
        // This row is the cell's own layout and hides the grid counter of the same name, which
        // place() still advances through its capture.
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        auto *e = new QLineEdit(cell);
        e->setObjectName(QString::fromLatin1(name));
        row->addWidget(e, 1);
        row->addWidget(makeCalendarButton(cell, e));
        place(caption, cell);
        // place() put the filter on the wrapping cell, but the keys go to the line edit that has
        // the focus, so the filter moves there.
        cell->removeEventFilter(this);
        e->installEventFilter(this);
        return e;
    };
    EditBirthFrom = dateEdit("EditBirthFrom", QStringLiteral("出生日期："));
    EditBirthTo = dateEdit("EditBirthTo", QStringLiteral("至"));
    CBProvince = combo("CBProvince", QStringLiteral("省份："),
                       {QStringLiteral("河南"), QStringLiteral("浙江"), QStringLiteral("广州"), QStringLiteral("山东")});
    CBNation = combo("CBNation", QStringLiteral("民族："),
                     {QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("藏族"), QStringLiteral("维吾尔族"),
                      QStringLiteral("苗族")});
    CBEducation = combo("CBEducation", QStringLiteral("学历："),
                        {QStringLiteral("研究生以上"), QStringLiteral("研究生"), QStringLiteral("大学"), QStringLiteral("大专"),
                         QStringLiteral("中专"), QStringLiteral("高中"), QStringLiteral("初中"), QStringLiteral("初中以下")});
    QStringList heights, weights;
    // Quotient and remainder give the two digits without floating point: 15 becomes "1.5" and 20
    // becomes "2.0".
    for (int i = 15; i <= 20; ++i) heights << QStringLiteral("%1.%2").arg(i / 10).arg(i % 10);
    for (int w = 80; w <= 150; w += 10) weights << QString::number(w);
    CBHeight = combo("CBHeight", QStringLiteral("身高："), heights);
    CBWeight = combo("CBWeight", QStringLiteral("体重："), weights);
    // A null pointer marks an input this mode does not have, and values() tests for it. With files
    // set, the inputs after these two move on by two pairs.
    EditGuarantor = files ? edit("EditGuarantor", QStringLiteral("保人：")) : nullptr;
    EditInsurance = files ? edit("EditInsurance", QStringLiteral("险种：")) : nullptr;
    CBBlood = combo("CBBlood", QStringLiteral("血型："),
                    {QStringLiteral("A型"), QStringLiteral("B型"), QStringLiteral("AB型"), QStringLiteral("O型"),
                     QStringLiteral("Q型")});
    CBLanguage = combo("CBLanguage", QStringLiteral("外语："),
                       {QStringLiteral("英语"), QStringLiteral("法语"), QStringLiteral("韩语"), QStringLiteral("日语"),
                        QStringLiteral("德语")});
    if (files) CBBlood->removeEventFilter(this);   // Enter in the blood-type box does not run the query
    BtnRunQuery = new QPushButton(QStringLiteral("开始查询(&Q)"), this);
    BtnRunQuery->setObjectName(QStringLiteral("BtnRunQuery"));
    BtnClear = new QPushButton(QStringLiteral("清除(&C)"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    // Twelve inputs leave the counter on the empty row 3, ten leave it on the half-filled row 2,
    // so row + 1 is clear of inputs in both modes.
    g->addWidget(BtnRunQuery, row + 1, 6);
    g->addWidget(BtnClear, row + 1, 7);
    connect(BtnRunQuery, &QPushButton::clicked, this, &TQueryPanel::runQuery);
    connect(BtnClear, &QPushButton::clicked, this, [this] {
        clear();
        emit cleared();
    });
}

// Returning true ends the handling of the key, so neither the input nor a parent window with a
// default button sees this Enter.
bool TQueryPanel::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit runQuery();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Hands the texts over as typed, neither trimmed nor checked. An editable combo reports its edit
// line, so entries outside the suggestion list come through as well.
CustomQuery TQueryPanel::values() const
{
    CustomQuery q;
    q.sex = CBSex->currentText();
    q.birthFrom = EditBirthFrom->text();
    q.birthTo = EditBirthTo->text();
    q.province = CBProvince->currentText();
    q.nation = CBNation->currentText();
    q.education = CBEducation->currentText();
    q.height = CBHeight->currentText();
    q.weight = CBWeight->currentText();
    q.blood = CBBlood->currentText();
    q.language = CBLanguage->currentText();
    if (EditGuarantor) q.guarantor = EditGuarantor->text();
    if (EditInsurance) q.insurance = EditInsurance->text();
    return q;
}

void TQueryPanel::clear()
{
    // The search is recursive: it reaches the date edits inside their cells and the edit lines
    // inside the combos.
    for (QLineEdit *e : findChildren<QLineEdit *>()) e->clear();
    for (QComboBox *c : findChildren<QComboBox *>()) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

} // namespace ktv::personnel
