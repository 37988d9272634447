/*
 * Adds or changes what a giver may give away, in one of two modes fixed by the constructor. In
 * item mode the controls are bound to ADOQueryLMEdit, which build() loads with the giver's rows,
 * and 确定 posts the pending row. In category mode the controls are plain inputs, and 确定 turns them
 * into one addGiftCategory call for a whole category. Both constructors set the mode before
 * calling build(), because the widgets and the queries depend on it.
 */
#include "config/FormLargessMenuLibEdit.h"
#include "config/FormMasterData.h"
#include "config/GiftRules.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

TfrmLargessMenuLibEdit::TfrmLargessMenuLibEdit(QWidget *owner, const QString &giver, bool newRow, const QString &itemCode)
    : KDialog(owner), m_dm(DMod), m_giver(giver.trimmed()), m_new(newRow), m_item(itemCode.trimmed())
{
    build();
}

// Passing false for categoryMode gives item mode with a new row, because m_new is set here in
// either case.
TfrmLargessMenuLibEdit::TfrmLargessMenuLibEdit(QWidget *owner, const QString &giver, bool categoryMode)
    : KDialog(owner), m_dm(DMod), m_giver(giver.trimmed()), m_category(categoryMode), m_new(true)
{
    build();
}

void TfrmLargessMenuLibEdit::build()
{
    setObjectName(S("TfrmLargessMenuLibEdit"));
    setWindowTitle(S("可赠菜品编辑"));
    setFont(uiFont(10));
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    root->addLayout(grid);
    Dataset *edit = m_dm->ADOQueryLMEdit;
    // Just one mode's widgets are created and the other mode's pointers stay null, so code that
    // uses them must test m_category first.
    if (!m_category) {
        DBLookupComboBox1 = new DBLookupComboBox(edit, S("菜品代码"), m_dm->ADOQueryMenu, S("菜品代码"), S("菜品名称"), this);
        DBLookupComboBox1->setObjectName(S("DBLookupComboBox1"));
        DBLookupComboBox1->setMaxVisibleItems(20);
        placeField(this, grid, 0, 0, S("菜品名称："), DBLookupComboBox1);
        DBEditLimit = new DBEdit(edit, S("限制数量"), this, DBEdit::Integer);
        DBEditLimit->setObjectName(S("DBEditLimit"));
        DBEditLimit->setUnsigned();
        placeField(this, grid, 1, 0, S("限制数量："), DBEditLimit);
    } else {
        ComboMenuType = new QComboBox(this);
        ComboMenuType->setObjectName(S("ComboMenuType"));
        placeField(this, grid, 0, 0, S("菜类名称："), ComboMenuType);
        EditLimit = new QLineEdit(S("10"), this);
        EditLimit->setObjectName(S("EditLimit"));
        // Nine digits at most keep the number within an int: 999999999 is below 2147483647. The
        // pattern also lets the box be emptied, which BtnOKClick then refuses because an empty
        // text does not convert.
        EditLimit->setValidator(new QRegularExpressionValidator(QRegularExpression(S("\\d{0,9}")), EditLimit));
        placeField(this, grid, 1, 0, S("限制数量："), EditLimit);
        EditPrice = new QLineEdit(this);
        EditPrice->setObjectName(S("EditPrice"));
        EditPrice->setValidator(new QRegularExpressionValidator(QRegularExpression(S("\\d{0,12}(\\.\\d{0,2})?")), EditPrice));
        placeField(this, grid, 2, 0, S("筛选菜品价格小于："), EditPrice);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = new QPushButton(S("确定"), this);
    BtnOK->setObjectName(S("BtnOK"));
    BtnCancel = new QPushButton(S("取消"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmLargessMenuLibEdit::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    resize(380, 180);

    try {
        if (!m_category) {
            // The lookup offers just the items marked as giftable, so no other item can be picked
            // from its list.
            m_dm->RunQuery(m_dm->ADOQueryMenu, S("SELECT * FROM T_菜品库 WHERE 启用允许赠送 = 1 ORDER BY 菜品代码"), true);
            QString sql = S("SELECT * FROM T_赠送人可赠菜品库 WHERE 赠送人代码 = :g");
            QVariantMap params{{S("g"), m_giver}};
            // For a changed row the item code narrows the query to that row, which is then the one
            // the controls show. A new row needs no such filter, as it is appended after loading.
            if (!m_new) {
                sql += S(" AND 菜品代码 = :i");
                params.insert(S("i"), m_item);
            }
            m_dm->RunQuery(edit, sql, params, true);
            if (m_new) edit->append();
        } else {
            m_dm->RunQuery(m_dm->ADOQuery, S("SELECT DISTINCT 菜类名称 FROM T_菜类库 ORDER BY 菜类名称"), true);
            // The blank first entry means that no category is chosen beforehand; 确定 with it still
            // selected closes the dialog without adding anything.
            ComboMenuType->addItem(QString());
            for (Dataset *q = m_dm->ADOQuery; !q->eof(); q->next()) ComboMenuType->addItem(q->field(0).asTrimmed());
        }
    } catch (...) {
        showCaughtException();
    }
}

void TfrmLargessMenuLibEdit::BtnOKClick()
{
    try {
        if (!m_category) {
            Dataset *edit = m_dm->ADOQueryLMEdit;
            // When nothing was changed there is nothing to post, and the dialog just closes.
            if (!edit->isModified()) {
                done(mrOk);
                return;
            }
            // A new row starts with 可赠数量 equal to its limit, so a limit of 10 gives 10 to begin
            // with. A changed row skips this and keeps its 可赠数量 even if the limit is altered. Both
            // values must be set before the post.
            if (edit->state() == Dataset::Insert) {
                edit->setValue(S("可赠数量"), edit->value(S("限制数量")));
                edit->setValue(S("赠送人代码"), m_giver);
            }
            // A failed post is shown and the editor stays open with the row.
            edit->post();
            done(mrOk);
            return;
        }
        const QString category = ComboMenuType->currentText().trimmed();
        if (category.isEmpty()) {
            done(mrOk);
            return;
        }
        // Both inputs are converted before the database is touched. A bad number throws, the catch
        // below shows it, and the dialog stays open with the text as typed.
        bool ok = false;
        const int limit = EditLimit->text().trimmed().toInt(&ok);
        if (!ok) throw UserError(S("'%1' 不是有效的整数值").arg(EditLimit->text()));
        const Money below = Money::fromString(EditPrice->text().trimmed(), &ok);
        if (!ok) throw UserError(S("'%1' 不是有效的浮点数值").arg(EditPrice->text()));
        const int added = addGiftCategory(m_dm->ADOConnection, m_giver, category, below, limit);
        m_dm->WriteOperateLog(S("添加"), S("表：T_赠送人可赠菜品库，代码：%1，菜类：%2，%3项").arg(m_giver, category).arg(added));
        done(mrOk);
    } catch (...) {
        showCaughtException();
    }
}

void TfrmLargessMenuLibEdit::done(int r)
{
    // 取消 (or the close box) drops what was typed.
    if (r != mrOk && !m_category) m_dm->ADOQueryLMEdit->cancel();
    // The cancel comes first so that no half-typed row is left in the shared dataset when the
    // caller continues. Category mode has no pending row and skips it.
    KDialog::done(r);
}

} // namespace ktv::config
