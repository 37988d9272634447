/*
 * Maintains the people who may discount, give away or sign for bills: their identity, limits and
 * rights are columns of ADOTableULC, and the dishes each may give are rows of a second query. That
 * query is rerun by reloadItems() whenever the current person or the state of the table changes,
 * so the item grid matches the person shown. A new person is picked from the personnel files and
 * checked before a row is appended. Handlers that add or edit items call savedPerson() first,
 * because an item is stored under a person's code.
 */
#include "config/FormULCSet.h"
#include "config/FormLargessMenuLibEdit.h"
#include "config/FormLargessPlanSet.h"
#include "config/FormSelectUser.h"
#include "config/GiftRules.h"
#include "config/OperatorRules.h"
#include "shared/FormInput.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmULCSet::TfrmULCSet(QWidget *owner)
    : TfrmMasterData(owner, S("TfrmULCSet"), S("打折、赠送、签单人设置"), DMod->ADOTableULC)
{
    closeQueryTitle = UlvarTitle;
    EditCode = edit(S("员工代码"), DBEdit::Text, 6);
    EditCode->setObjectName(S("DBEdit1"));
    addRow(S("员工代码："), EditCode, 0, S("6位"));
    EditName = edit(S("员工姓名"), DBEdit::Text, 8);
    EditName->setObjectName(S("DBEdit2"));
    addRow(S("姓名："), EditName);
    addRow(S("IC 卡编号："), edit(S("IC卡编号"), DBEdit::Text, 20));
    Password = new PasswordField(m_ds, this);
    addRow(S("密码："), Password);
    addRow(S("手 机 号："), edit(S("手机号"), DBEdit::Text, 20));
    DBCheckBox *enabled = check(S("启用状态"), S("启用状态"));
    enabled->setStyleSheet(S("color: red;"));
    addRow(QString(), enabled);

    auto *agio = new QGroupBox(S("打折权限设置"), this);
    auto *al = new QGridLayout(agio);
    al->addWidget(check(S("启用允许打折"), S("是否允许打折权限")), 0, 0, 1, 3);
    ComboLowAgio = new DBComboBox(m_ds, S("最低打折率"),
                                  {S("100"), S("95"), S("90"), S("85"), S("80"), S("75"), S("70"), S("65"), S("60"), S("50")},
                                  true, agio);
    ComboLowAgio->setNumeric(true);
    // Allows 100 or at most two digits, so 0 to 99 and an empty field pass too. The list is only a
    // set of suggestions: 88 can be typed, 101 cannot.
    ComboLowAgio->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(S("100|\\d{0,2}")), ComboLowAgio));
    placeField(agio, al, 1, 0, S("最低打折率："), ComboLowAgio, S("%"));
    placeField(agio, al, 2, 0, S("最高打折额："), edit(S("最高打折额"), DBEdit::Money));
    EditAgioed = edit(S("已打折金额"), DBEdit::Money);
    // The amount already used is shown for information and cannot be typed over; newRecord()
    // starts it at zero. 已赠送金额 below is treated likewise.
    EditAgioed->setReadOnly(true);
    placeField(agio, al, 3, 0, S("已折扣金额："), EditAgioed);

    auto *gift = new QGroupBox(S("赠送权限设置"), this);
    auto *gl = new QGridLayout(gift);
    gl->addWidget(check(S("启用允许赠送"), S("是否允许赠送权限")), 0, 0, 1, 3);
    EditLargessMoney = edit(S("最高赠送额"), DBEdit::Money);
    placeField(gift, gl, 1, 0, S("最高赠送金额："), EditLargessMoney);
    DBEdit *times = edit(S("最高赠送次数"), DBEdit::Integer);
    times->setUnsigned();
    placeField(gift, gl, 2, 0, S("最高赠送次数："), times);
    DBEdit *rate = edit(S("赠送限额率"), DBEdit::Money);
    rate->setPercent();
    placeField(gift, gl, 3, 0, S("赠送限额率："), rate, S("%"));
    EditLargessed = edit(S("已赠送金额"), DBEdit::Money);
    EditLargessed->setReadOnly(true);
    placeField(gift, gl, 4, 0, S("已赠送金额："), EditLargessed);

    // The three lookups store a code and show the matching name, so their tables have to be open;
    // FormCreate() opens them before the first person is shown.
    LookupOpenPlan = lookup(S("自动开退台方案代码"), m_dm->ADOTableAutoOpenCloseRoom, S("方案代码"), S("方案名称"));
    addRow(S("订位后自动开/退台方案："), LookupOpenPlan);
    LookupOrderPlan = lookup(S("自动落单方案代码"), m_dm->ADOTableAutoOrderPlan, S("自动落单方案代码"), S("自动落单方案名称"));
    addRow(S("订位人开台自动落单方案："), LookupOrderPlan);

    auto *rights = new QWidget(this);
    auto *rl = new QGridLayout(rights);
    rl->setContentsMargins(0, 0, 0, 0);
    const QList<QPair<const char *, const char *>> flags = {
        {"启用允许签单", "允许签单"}, {"启用允许公司数", "允许公司数"}, {"启用允许订位", "允许订位"},
        {"启用允许退品", "允许退品"}, {"启用允许记帐", "允许记帐"}, {"启用短信回复", "启用短信回复"},
        {"启用允许取消单", "启用允许取消单"}, {"启用允许积分兑换", "启用允许积分兑换"},
        {"启用允许会员卡充负值", "启用允许会员卡充负值"}, {"启用允许修改付款方式", "启用允许修改付款方式"},
        {"启用允许会员卡多房台支付", "启用允许会员卡多房台支付"}, {"启用接收即时短信", "启用接收即时营业短信"}};
    // Fills the grid four to a row: flag 5, 启用短信回复, lands in row 1, column 1, and the twelve flags
    // make three rows.
    for (int i = 0; i < flags.size(); ++i) rl->addWidget(check(S(flags[i].first), S(flags[i].second)), i / 4, i % 4);
    auto *pr = new QGroupBox(S("公关经理设置"), this);
    auto *pl = new QGridLayout(pr);
    pl->addWidget(check(S("启用公关业务经理"), S("启用公关业务经理")), 0, 0, 1, 3);
    LookupGroup = lookup(S("公关业务组代码"), m_dm->ADOTableCCHeadTop, S("公关业务组代码"), S("公关业务组名称"));
    placeField(pr, pl, 1, 0, S("业务组："), LookupGroup);

    // The giftable items of the person shown.
    auto *items = new QGroupBox(S("可赠送菜品项"), this);
    auto *il = new QVBoxLayout(items);
    DBAdvStringGrid2 = new DBGrid(m_dm->ADOQueryLargessMenuLib,
                                  {{S("菜品名称"), S("菜品名称"), 140}, {S("菜品代码"), S("菜品代码"), 70},
                                   {S("限制数量"), S("限制数量"), 70}, {S("可赠数量"), S("可赠数量"), 70}},
                                  items);
    DBAdvStringGrid2->setObjectName(S("DBAdvStringGrid2"));
    il->addWidget(DBAdvStringGrid2, 1);
    auto *ib = new QHBoxLayout;
    BtnFromPlan = new QPushButton(S("从赠送方案选择"), items);
    BtnFromPlan->setObjectName(S("BtnFromPlan"));
    BtnFromType = new QPushButton(S("从菜类添加"), items);
    BtnFromType->setObjectName(S("BtnFromType"));
    BtnItemAdd = new QPushButton(S("添加(&A)"), items);
    BtnItemAdd->setObjectName(S("BtnItemAdd"));
    BtnItemDelete = new QPushButton(S("删除(&D)"), items);
    BtnItemDelete->setObjectName(S("BtnItemDelete"));
    for (QPushButton *b : {BtnFromPlan, BtnFromType, BtnItemAdd, BtnItemDelete}) {
        b->setAutoDefault(false);
        ib->addWidget(b);
    }
    il->addLayout(ib);
    BtnPlanSet = new QPushButton(S("可赠菜品库 赠送方案设置"), this);
    BtnPlanSet->setObjectName(S("BtnPlanSet"));
    BtnPlanSet->setAutoDefault(false);
    // Position 1 puts the button second in the row the base class made.
    buttonRow()->insertWidget(1, BtnPlanSet);

    DBAdvStringGrid1 = grid({{S("员工代码"), S("员工代码"), 70}, {S("员工姓名"), S("员工姓名"), 90}});
    DBAdvStringGrid1->setObjectName(S("DBAdvStringGrid1"));
    DBAdvStringGrid1->setFixedWidth(190);
    auto *split = new QHBoxLayout;
    split->addWidget(DBAdvStringGrid1);
    // Identity, plans and the public-relations box beside the two limit
    // boxes; the other rights in a row under them (the window fits a
    // 1024-pixel screen).
    auto *top = new QHBoxLayout;
    // The base class has already put the field layout in the body. It must be taken out first,
    // because Qt refuses to add a layout that still has a parent.
    body()->removeItem(fields());
    auto *identity = new QVBoxLayout;
    identity->addLayout(fields());
    identity->addWidget(pr);
    identity->addStretch();
    top->addLayout(identity, 1);
    auto *limits = new QVBoxLayout;
    limits->addWidget(agio);
    limits->addWidget(gift);
    limits->addStretch();
    top->addLayout(limits);
    auto *right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(rights);
    right->addWidget(items, 1);
    split->addLayout(right, 1);
    body()->addLayout(split, 1);

    connect(BtnFromPlan, &QPushButton::clicked, this, &TfrmULCSet::BtnFromPlanClick);
    connect(BtnFromType, &QPushButton::clicked, this, &TfrmULCSet::BtnFromTypeClick);
    connect(BtnItemAdd, &QPushButton::clicked, this, &TfrmULCSet::BtnItemAddClick);
    connect(BtnItemDelete, &QPushButton::clicked, this, &TfrmULCSet::BtnItemDeleteClick);
    connect(BtnPlanSet, &QPushButton::clicked, this, &TfrmULCSet::BtnPlanSetClick);
    connect(DBAdvStringGrid2, &QTableView::doubleClicked, this, &TfrmULCSet::DBAdvStringGrid2DblClick);
    // The item list follows the person.
    connect(m_ds, &Dataset::scrolled, this, &TfrmULCSet::reloadItems);
    // Opening the table or removing a row can change the person shown without a scroll, so both
    // signals reload the items as well.
    connect(m_ds, &Dataset::opened, this, &TfrmULCSet::reloadItems);
    connect(m_ds, &Dataset::rowRemoved, this, &TfrmULCSet::reloadItems);
    // Leaving edit or insert by saving or cancelling reloads the items, and starting an insert
    // empties the list. Entering Edit is left out: the person is still the same, so the query
    // would run for nothing. The read-only rules are refreshed in each case, as they depend on the
    // state.
    connect(m_ds, &Dataset::stateChanged, this, [this] {
        updateEditability();
        if (m_ds->state() != Dataset::Edit) reloadItems();
    });
    // The duplicate check runs when the focus leaves the code, before the user fills in the rest.
    onFocusOut(EditCode, [this] { EditCodeExit(); });
    resize(1020, 720);
    FormCreate();
}

void TfrmULCSet::FormCreate()
{
    guarded([&] {
        // The lookup and plan tables come before the person table, so that their lists are ready
        // when its first row is shown.
        for (Dataset *d : {m_dm->ADOTableAutoOrderPlan, m_dm->ADOTableAutoOpenCloseRoom, m_dm->ADOTableCCHeadTop,
                           m_dm->ADOTableLargessPlan, m_dm->ADOTableLargessPlanList, m_ds})
            ensureOpen(d);
        m_ds->first();
    });
    // Called directly so that the first display does not depend on a dataset signal having
    // arrived.
    reloadItems();
    updateEditability();
}

void TfrmULCSet::updateEditability()
{
    // A code is typed only for a new person numbered by hand; it never changes once saved.
    EditCode->setReadOnly(m_dm->NewOperMode == 1 || m_ds->state() != Dataset::Insert);
    EditName->setReadOnly(m_dm->NewOperMode == 1);
}

void TfrmULCSet::reloadItems()
{
    // A row being inserted has no stored items yet, and a closed or empty table has no person at
    // all; the closed case also arises while done() shuts the tables.
    const bool saved = m_ds->isActive() && !m_ds->isEmpty() && m_ds->state() != Dataset::Insert;
    const QString code = saved ? m_ds->field(S("员工代码")).asTrimmed() : QString();
    guarded([&] {
        // Run even when the code is empty, so that the items of the person shown before are
        // replaced rather than left in the grid. The code is bound as a parameter, not joined into
        // the SQL text.
        m_dm->RunQuery(m_dm->ADOQueryLargessMenuLib,
                       S("SELECT * FROM V_赠送人可赠菜品库 WHERE 赠送人代码 = :c ORDER BY 菜品代码"), {{S("c"), code}}, true);
    });
}

void TfrmULCSet::done(int r)
{
    // Asked before anything is closed: if the user stays, the tables must still be open for
    // editing.
    if (!FormCloseQuery()) return;
    for (Dataset *d : {m_dm->ADOTableAutoOrderPlan, m_dm->ADOTableAutoOpenCloseRoom, m_ds, m_dm->ADOTableCCHeadTop}) d->close();
    KDialog::done(r);
}

// All questions and checks come before append(), so a cancelled pick or a refused person leaves no
// half-made row behind.
void TfrmULCSet::newRecord()
{
    // Changes to the present person are settled first; if they cannot be saved, the new record is
    // given up.
    if (m_ds->isModified() && !saveNow()) return;
    // The person always comes from the personnel files.
    TfrmSelectUser picker(this);
    if (dlg::showModal(&picker) != mrOk) return;
    const QString code = picker.code(), name = picker.name();
    const QSqlDatabase db = m_ds->database();
    // A person may be barred from this table for a reason that exclusionOf() words itself; the
    // text is shown as it comes.
    const Outcome excluded = exclusionOf(db, ManagerTable, code);
    if (!excluded.done()) {
        dlg::showMessage(this, excluded.reason, MasterTitle, MsgIcon::Error);
        return;
    }
    if (codeInTable(db, ManagerTable, code)) {
        dlg::showMessage(this, ManagerDuplicateText, UlvarTitle, MsgIcon::Error);
        // Besides the message, the existing entry becomes the current row, so the user can go on
        // with it.
        m_ds->locate(S("员工代码"), code);
        return;
    }
    m_ds->append();
    // A new person is enabled but starts without the right to discount, give, sign or use the
    // company account, and with zero limits and totals. Rights not listed here are left as
    // append() set them.
    const QList<QPair<const char *, QVariant>> values = {
        {"员工代码", code}, {"员工姓名", name}, {"启用允许公司数", 0}, {"启用允许打折", 0}, {"启用允许赠送", 0},
        {"启用允许签单", 0}, {"最低打折率", 0}, {"最高赠送额", Money().toVariant()}, {"最高打折额", Money().toVariant()},
        {"最高赠送次数", 0}, {"已打折金额", Money().toVariant()}, {"已赠送金额", Money().toVariant()}, {"启用状态", 1}};
    for (const auto &v : values) m_ds->setValue(S(v.first), v.second);
    focusLater(EditName);
}

void TfrmULCSet::EditCodeExit()
{
    // Only a new row can have a code typed in, so leaving the field in any other state needs no
    // query.
    if (m_ds->state() != Dataset::Insert) return;
    const QString code = EditCode->text().trimmed();
    // An empty code passes without a message, so the user can leave the field before filling it
    // in.
    if (code.isEmpty() || !codeInTable(m_ds->database(), ManagerTable, code)) return;
    dlg::showMessage(this, ManagerDuplicateText, UlvarTitle, MsgIcon::Error);
    // Puts the user back in the field without clearing it, so the code can be corrected.
    EditCode->setFocus();
}

void TfrmULCSet::saveRecord()
{
    // Read once before the save, so the log decision below rests on what was typed and not on what
    // the control shows afterwards.
    const QString password = Password->typed();
    const Outcome saved = saveOperatorRow(m_ds->database(), *m_ds, ManagerTable, password, m_dm->UserID);
    // A refused save stops here: no password change is logged and no password reminder appears.
    if (!saved.done()) {
        dlg::showMessage(this, saved.reason, MasterTitle, MsgIcon::Error);
        return;
    }
    // An empty entry is not logged as a password change.
    if (!password.isEmpty()) m_dm->LogRecord(m_ds, S("设置密码"));
    // The row is already saved at this point; an enabled person without a password is accepted
    // with a reminder, not rejected.
    if (m_ds->field(S("启用状态")).asBool() && m_ds->field(S("密码")).asString().isEmpty())
        dlg::showMessage(this, NoPasswordText, UlvarTitle, MsgIcon::Information);
}

void TfrmULCSet::deleteCurrent()
{
    // The description is taken while the row still exists, since the log entry is written only
    // after a successful delete.
    const QString desc = m_dm->RecordDescription(m_ds);
    const Outcome deleted = deleteOperatorRow(m_ds->database(), *m_ds, ManagerTable, m_dm->UserID);
    if (!deleted.done()) {
        dlg::showMessage(this, deleted.reason, UlvarTitle, MsgIcon::Error);
        return;
    }
    m_dm->WriteOperateLog(S("删除"), desc);
}

// Returns the code of the current person after saving pending changes, or an empty string when
// there is no person or the save did not succeed. Callers stop on empty, so no item is attached to
// an unsaved person.
QString TfrmULCSet::savedPerson()
{
    // A row being inserted into an empty table still counts as a person, hence the test for Insert
    // beside isEmpty().
    if (!m_ds->isActive() || (m_ds->isEmpty() && m_ds->state() != Dataset::Insert)) return QString();
    if (m_ds->isModified() && !saveNow()) return QString();
    return m_ds->field(S("员工代码")).asTrimmed();
}

void TfrmULCSet::BtnItemAddClick()
{
    const QString person = savedPerson();
    if (person.isEmpty()) return;
    // The flag true with an empty dish code starts a new item; the double click below passes false
    // and the code of the dish to edit.
    TfrmLargessMenuLibEdit editor(this, person, true, QString());
    if (dlg::showModal(&editor) == mrOk) reloadItems();
}

void TfrmULCSet::DBAdvStringGrid2DblClick()
{
    Dataset *list = m_dm->ADOQueryLargessMenuLib;
    // Saving the person can rerun the item query through the stateChanged handler, so the list is
    // tested and its dish code read only after this call.
    const QString person = savedPerson();
    if (person.isEmpty() || list->isEmpty()) return;
    TfrmLargessMenuLibEdit editor(this, person, false, list->field(S("菜品代码")).asTrimmed());
    if (dlg::showModal(&editor) == mrOk) reloadItems();
}

void TfrmULCSet::BtnFromTypeClick()
{
    const QString person = savedPerson();
    if (person.isEmpty()) return;
    // Goes through the same steps as BtnItemAddClick, but without the fourth argument.
    TfrmLargessMenuLibEdit editor(this, person, true);
    if (dlg::showModal(&editor) == mrOk) reloadItems();
}

void TfrmULCSet::BtnItemDeleteClick()
{
    Dataset *list = m_dm->ADOQueryLargessMenuLib;
    if (!list->isActive() || list->isEmpty()) return;
    if (!dlg::askYesNo(this, S("是否删除当前赠品项？"), UlvarTitle, MsgIcon::Question)) return;
    guarded([&] {
        // The key comes from the item row itself, so the person need not be saved first. All three
        // values are read before the delete because the log needs them after it.
        const QString giver = list->field(S("赠送人代码")).asTrimmed(), item = list->field(S("菜品代码")).asTrimmed();
        const QString name = list->field(S("菜品名称")).asTrimmed();
        deleteGiftItem(list->database(), giver, item);
        // Reached only if the delete did not throw. The three texts go into one arg() call, which
        // fills them in a single pass, so a % in a dish name is not taken for a placeholder.
        m_dm->WriteOperateLog(S("删除"), S("表：T_赠送人可赠菜品库，代码：%1/%2，名称：%3").arg(giver, item, name));
    });
    reloadItems();
}

void TfrmULCSet::BtnFromPlanClick()
{
    const QString person = savedPerson();
    if (person.isEmpty()) return;
    QStringList plans;
    guarded([&] {
        m_dm->RunQuery(m_dm->ADOQuery, S("SELECT 赠送方案代码, 赠送方案名称 FROM T_赠送方案 ORDER BY 赠送方案代码"), true);
        // Each choice is shown as code, separator and name, such as 01 | A; planCodeOf() later
        // takes the code back out of the chosen line, so both must agree on this format.
        for (Dataset *q = m_dm->ADOQuery; !q->eof(); q->next())
            plans << q->field(0).asTrimmed() + S(" | ") + q->field(1).asTrimmed();
    });
    shared::TfrmInput box(this);
    box.setTextMode();
    box.Label->setText(S("请选择一个赠送方案"));
    box.setChoices(plans);
    // Typing is switched off so that the text returned is one of the listed plans.
    box.Edit->setEditable(false);
    // With no plans the index is -1, meaning nothing selected; otherwise the first plan is
    // preselected.
    box.Edit->setCurrentIndex(plans.isEmpty() ? -1 : 0);
    if (dlg::showModal(&box) == mrOk) {
        const QString plan = planCodeOf(box.text());
        guarded([&] {
            const int added = copyGiftPlan(m_ds->database(), person, plan);
            // Records the number of items copyGiftPlan() reports, for example 5项, which need not
            // equal the size of the plan.
            m_dm->WriteOperateLog(S("添加"), S("表：T_赠送人可赠菜品库，代码：%1，赠送方案：%2，%3项").arg(person, plan).arg(added));
        });
    }
    reloadItems();
}

// No reload is needed afterwards: BtnFromPlanClick queries the plans afresh each time, so changes
// made here show up there.
void TfrmULCSet::BtnPlanSetClick()
{
    TfrmLargessPlanSet plans(this);
    dlg::showModal(&plans);
}

} // namespace ktv::config
