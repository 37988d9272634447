/*
 * Searches the personnel files by one criterion and hands the chosen employee back to the window
 * that opened it. A search loads DMod->ADOQueryPersonnelLib, the grid shows that query, and OK
 * copies the current row into FoundName, FoundCode and FoundFileNo before it closes with mrOk. The
 * caller must therefore check for mrOk before it reads these fields. The search replaces the
 * shared query's rows, and nothing here puts the earlier ones back.
 */
#include "personnel/FormFind.h"
#include "personnel/DataModule.h"
#include "personnel/Rules.h"
#include <QEvent>
#include <QGridLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

TfrmFind::TfrmFind(QWidget *owner) : KDialog(owner)
{
    setObjectName(QStringLiteral("TfrmFind"));
    setWindowTitle(QStringLiteral("查找"));
    auto *layout = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    auto edit = [&](const char *name, const QString &caption, int row) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        g->addWidget(makeLabel(this, caption), row, 0);
        g->addWidget(e, row, 1);
        e->installEventFilter(this);
        return e;
    };
    EditFileNo = edit("EditFileNo", QStringLiteral("档案编号："), 0);
    EditName = edit("EditName", QStringLiteral("姓名/拼音："), 1);
    EditCode = edit("EditCode", QStringLiteral("员工代码："), 2);
    CheckFuzzy = new QCheckBox(QStringLiteral("使用模糊查找(&T)"), this);
    CheckFuzzy->setObjectName(QStringLiteral("CheckFuzzy"));
    CheckFuzzy->setChecked(true);
    g->addWidget(CheckFuzzy, 3, 1);
    BtnOK = makeButton(this, "BtnOK", QStringLiteral("确定"));
    BtnOK->setDefault(true);
    // Stays off until a search has found something; BtnFindClick turns it on.
    BtnOK->setEnabled(false);
    BtnFind = makeButton(this, "BtnFind", QStringLiteral("查找(&F)"));
    BtnCancel = makeButton(this, "BtnCancel", QStringLiteral("取消(&C)"));
    g->addWidget(BtnOK, 0, 2);
    g->addWidget(BtnFind, 1, 2);
    g->addWidget(BtnCancel, 2, 2);
    layout->addLayout(g);
    layout->addWidget(makeLabel(this, QStringLiteral("搜索结果：")));
    DBGrid1 = new TDBGrid(this, "DBGrid1", DMod->ADOQueryPersonnelLib,
                          {{QStringLiteral("人事档案编号"), QString()}, {QStringLiteral("员工姓名"), QString()},
                           {QStringLiteral("员工代码"), QString()}, {QStringLiteral("部门名称"), QString()},
                           {QStringLiteral("职务"), QString()}});
    DBGrid1->hide();
    layout->addWidget(DBGrid1, 1);
    connect(BtnFind, &QPushButton::clicked, this, &TfrmFind::BtnFindClick);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmFind::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

bool TfrmFind::eventFilter(QObject *o, QEvent *e)
{
    // Entering one of the three boxes empties all of them, including the one entered, so a search
    // has a single criterion.
    if (e->type() == QEvent::FocusIn)
        for (QLineEdit *l : {EditFileNo, EditName, EditCode}) l->clear();
    return KDialog::eventFilter(o, e);
}

// Takes the first filled box in the order file number, name, code and ignores the rest. With all
// three blank there is no WHERE and every file is listed. A fuzzy name search gives 员工姓名 LIKE :v
// ESCAPE '\' OR 姓名拼音 LIKE :w ESCAPE '\'; an exact one uses = and no ESCAPE.
void TfrmFind::BtnFindClick()
{
    const bool fuzzy = CheckFuzzy->isChecked();
    const QString op = fuzzy ? QStringLiteral("LIKE") : QStringLiteral("=");
    // The leading space separates ESCAPE from the parameter name before it, as %2 follows :v
    // directly.
    const QString esc = fuzzy ? QStringLiteral(" ESCAPE '\\'") : QString();
    auto value = [&](const QString &t) { return fuzzy ? likePrefix(t.trimmed()) : t.trimmed(); };
    QString where;
    QVariantMap p;
    if (!EditFileNo->text().trimmed().isEmpty()) {
        where = QStringLiteral("人事档案编号 %1 :v%2").arg(op, esc);
        p.insert(QStringLiteral("v"), value(EditFileNo->text()));
    } else if (!EditName->text().trimmed().isEmpty()) {
        where = QStringLiteral("员工姓名 %1 :v%2 OR 姓名拼音 %1 :w%2").arg(op, esc);
        p.insert(QStringLiteral("v"), value(EditName->text()));
        p.insert(QStringLiteral("w"), value(EditName->text()));
    } else if (!EditCode->text().trimmed().isEmpty()) {
        where = QStringLiteral("员工代码 %1 :v%2").arg(op, esc);
        p.insert(QStringLiteral("v"), value(EditCode->text()));
    }
    const int n = DMod->RunQuery(DMod->ADOQueryPersonnelLib,
                                 QStringLiteral("SELECT * FROM E_人事档案%1 ORDER BY 人事档案编号")
                                     .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                                 p, true);
    if (n > 0) {
        DBGrid1->show();
        // Keeps the width and makes room below for the grid, which is hidden until the first hit.
        resize(width(), 425);
        BtnOK->setEnabled(true);
    } else {
        info(this, QStringLiteral("没有找到符合条件的员工档案记录！"));
    }
}

void TfrmFind::BtnOKClick()
{
    Dataset *ds = DMod->ADOQueryPersonnelLib;
    // Checked again because OK stays enabled when a later search finds nothing.
    if (!ds->isActive() || ds->isEmpty()) {
        info(this, QStringLiteral("没有找到符合条件的员工档案记录，操作不能继续。"), QStringLiteral("Travok娱乐管理"));
        return;
    }
    FoundName = ds->field(QStringLiteral("员工姓名")).asString();
    FoundCode = ds->field(QStringLiteral("员工代码")).asTrimmed();
    FoundFileNo = ds->field(QStringLiteral("人事档案编号")).asTrimmed();
    done(mrOk);
}

} // namespace ktv::personnel
