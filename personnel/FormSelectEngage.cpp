/*
 * Lets the user pick one applicant from a grid and hands back the file number and name. The
 * department, post and date filters all go through run(), which joins BaseSQL, the conditions of
 * the moment and the sort order into one query. Date ranges are added to BaseSQL and BaseParams
 * and so persist, while department and post conditions are rebuilt on each change. The name search
 * runs a statement of its own on the same Query, and m_filling silences the combo slots while code
 * changes the combos.
 */
#include "personnel/FormSelectEngage.h"
#include "personnel/DataModule.h"
#include "personnel/Rules.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::personnel {

TfrmSelectEngage::TfrmSelectEngage(QWidget *owner) : KDialog(owner), Query(new Dataset(DMod->ADOConnection, this, QStringLiteral("ADOQuery1")))
{
    setObjectName(QStringLiteral("TfrmSelectEngage"));
    setWindowTitle(QStringLiteral("人员选择"));
    resize(1000, 520);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    CBDept = new QComboBox(this);
    CBDept->setObjectName(QStringLiteral("CBDept"));
    CBPost = new QComboBox(this);
    CBPost->setObjectName(QStringLiteral("CBPost"));
    DateFrom = new QDateEdit(this);
    DateFrom->setObjectName(QStringLiteral("DateFrom"));
    DateTo = new QDateEdit(this);
    DateTo->setObjectName(QStringLiteral("DateTo"));
    for (QDateEdit *d : {DateFrom, DateTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    BtnDate = makeButton(this, "BtnDate", QStringLiteral("查询"));
    bar->addWidget(CBDept);
    bar->addWidget(CBPost);
    bar->addWidget(makeLabel(this, QStringLiteral("应聘时间：")));
    bar->addWidget(DateFrom);
    bar->addWidget(makeLabel(this, QStringLiteral("至")));
    bar->addWidget(DateTo);
    bar->addWidget(BtnDate);
    layout->addLayout(bar);
    DBGrid1 = new TDBGrid(this, "DBGrid1", Query);
    layout->addWidget(DBGrid1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(makeLabel(this, QStringLiteral("按姓名或拼音简写查询：")));
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    bottom->addWidget(EditName);
    BtnOK = makeButton(this, "BtnOK", QStringLiteral("确定"));
    BtnCancel = makeButton(this, "BtnCancel", QStringLiteral("取消"));
    bottom->addWidget(BtnOK);
    bottom->addWidget(BtnCancel);
    layout->addLayout(bottom);

    m_filling = true;
    CBDept->addItem(QStringLiteral("全部部门"));
    CBDept->addItems(DMod->GetDeptList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    CBPost->addItem(QStringLiteral("全部职务"));
    CBPost->addItems(DMod->GetPostList(QString()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    m_filling = false;

    // Ends in a WHERE clause, so every later filter can simply be appended as " AND ...".
    BaseSQL = QStringLiteral("SELECT 姓名, 姓名拼音, 性别, 应聘建档编号, 出生日期, 学历, 应聘日期, 应聘部门, 应聘职务 "
                             "FROM E_应聘档案 WHERE 应聘受理否 = 0");
    run(QString(), {});

    // Connected only after the combos are filled and the first query has run, so that setup
    // triggers none of the slots.
    connect(BtnDate, &QPushButton::clicked, this, &TfrmSelectEngage::BtnDateClick);
    connect(CBDept, &QComboBox::currentTextChanged, this, &TfrmSelectEngage::CBDeptChange);
    connect(CBPost, &QComboBox::currentTextChanged, this, &TfrmSelectEngage::FilterChange);
    connect(EditName, &QLineEdit::textChanged, this, &TfrmSelectEngage::EditNameChange);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmSelectEngage::BtnOKClick);
    connect(DBGrid1, &TDBGrid::recordDoubleClicked, this, &TfrmSelectEngage::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmSelectEngage::run(const QString &extra, const QVariantMap &params)
{
    Query->close();
    Query->clearParams();
    // The sort order is added here and kept out of BaseSQL, since conditions appended after an
    // ORDER BY would not be valid SQL.
    Query->setSql(BaseSQL + extra + QStringLiteral(" ORDER BY 姓名"));
    // Works on a copy, so the parameters of one call never stay behind in BaseParams.
    QVariantMap all = BaseParams;
    all.insert(params);
    for (auto it = all.cbegin(); it != all.cend(); ++it) Query->bind(it.key(), it.value());
    Query->open();
}

void TfrmSelectEngage::BtnDateClick()
{
    // The reload below carries no department or post condition, so both combos go back to their
    // "all" entry to match. The flag keeps these resets from starting queries of their own.
    m_filling = true;
    CBDept->setCurrentIndex(0);
    CBPost->setCurrentIndex(0);
    // Each click needs its own parameter names because the earlier ranges stay in the SQL: the
    // first click binds df0 and dt0, the second df1 and dt1. Both ends of a range are included.
    m_filling = false;
    // The condition stays in the base query: a second range narrows the first.
    const QString f = QStringLiteral("df%1").arg(m_dateFilters), t = QStringLiteral("dt%1").arg(m_dateFilters);
    ++m_dateFilters;
    BaseSQL += QStringLiteral(" AND 应聘日期 >= :%1 AND 应聘日期 <= :%2").arg(f, t);
    BaseParams.insert(f, DateFrom->date().toString(QStringLiteral("yyyy-MM-dd")));
    BaseParams.insert(t, DateTo->date().toString(QStringLiteral("yyyy-MM-dd")));
    run(QString(), {});
}

void TfrmSelectEngage::CBDeptChange()
{
    if (m_filling) return;
    // Clearing and refilling CBPost emits change signals; without the flag each would run a query
    // against a half-filled list. One explicit FilterChange follows when the list is complete.
    m_filling = true;
    CBPost->clear();
    CBPost->addItem(QStringLiteral("全部职务"));
    // Index 0 is the "all departments" entry, so it asks for the posts with a null department, as
    // the constructor does.
    CBPost->addItems(DMod->GetPostList(CBDept->currentIndex() <= 0 ? QString() : CBDept->currentText())
                         .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    CBPost->setCurrentIndex(0);
    m_filling = false;
    FilterChange();
}

void TfrmSelectEngage::FilterChange()
{
    if (m_filling) return;
    QString extra;
    QVariantMap p;
    // Index 0 means no restriction and adds no condition. With both combos set, extra becomes "
    // AND 应聘部门 = :dept AND 应聘职务 = :post".
    if (CBDept->currentIndex() > 0) {
        extra += QStringLiteral(" AND 应聘部门 = :dept");
        p.insert(QStringLiteral("dept"), CBDept->currentText());
    }
    if (CBPost->currentIndex() > 0) {
        extra += QStringLiteral(" AND 应聘职务 = :post");
        p.insert(QStringLiteral("post"), CBPost->currentText());
    }
    run(extra, p);
}

// Runs on every change of the text. It leaves BaseSQL and BaseParams alone, so the next run()
// brings the filtered list back.
void TfrmSelectEngage::EditNameChange()
{
    const QString p = likePrefix(EditName->text());
    Query->close();
    Query->clearParams();
    Query->setSql(QStringLiteral("SELECT 姓名, 姓名拼音, 性别, 应聘建档编号, 出生日期, 学历, 应聘日期, 应聘部门, 应聘职务 "
                                 "FROM E_应聘档案 WHERE 姓名 LIKE :n ESCAPE '\\' OR 姓名拼音 LIKE :p ESCAPE '\\' ORDER BY 姓名"));
    // The same pattern is bound under two names, one for the name column and one for the pinyin
    // column.
    Query->bind(QStringLiteral("n"), p);
    Query->bind(QStringLiteral("p"), p);
    Query->open();
}

// Also reached by double-clicking a row. An empty list closes the dialog as cancelled with both
// Selected fields unset; otherwise they are filled from the current row before done(), ready for
// the caller on mrOk.
void TfrmSelectEngage::BtnOKClick()
{
    if (Query->isEmpty()) {
        error(this, QStringLiteral("请选择一个有效的招聘档案！"));
        done(mrCancel);
        return;
    }
    SelectedFileNo = Query->field(QStringLiteral("应聘建档编号")).asTrimmed();
    SelectedName = Query->field(QStringLiteral("姓名")).asString();
    done(mrOk);
}

} // namespace ktv::personnel
