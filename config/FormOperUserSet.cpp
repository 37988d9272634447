/*
 * Maintains the operator accounts of one kind: operatorKind() supplies caption, table and rights,
 * and the shared ADOTableOperUserSet is pointed at that table. Row moves refresh the avatar strip,
 * state changes the read-only flags. The strip is not bound to the dataset, so newRecord() and
 * saveRecord() copy its selection into 头像代码. Rows are written and removed through
 * saveOperatorRow() and deleteOperatorRow(), whose Outcome decides whether a message is shown.
 * m_baseCode carries the starting point for the next free code.
 */
#include "config/FormOperUserSet.h"
#include "config/FormSelectUser.h"
#include "config/OperatorRules.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

// Draws the picture from the index alone, so no image files are needed. Ground hues are spread
// evenly over AvatarCount, while figure hues step by 137 degrees: index 3 gives 411 % 360 = 51,
// with the darker value 120 because it is odd. Changing AvatarCount recolours the grounds of
// existing pictures.
QPixmap TfrmOperUserSet::avatar(int index)
{
    QPixmap p(48, 48);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor ground = QColor::fromHsv((index * 360 / AvatarCount) % 360, 90, 235);
    g.setBrush(ground);
    g.setPen(ground.darker(140));
    g.drawRoundedRect(1, 1, 46, 46, 8, 8);
    const QColor figure = QColor::fromHsv((index * 137) % 360, 160, index % 2 ? 120 : 170);
    g.setPen(Qt::NoPen);
    g.setBrush(figure);
    g.drawEllipse(QRectF(16, 8, 16, 17));
    // QPainter counts angles in sixteenths of a degree, so 180 * 16 spans a half turn and keeps
    // the upper half of the ellipse, as shoulders below the head.
    g.drawChord(QRectF(8, 28, 32, 30), 0, 180 * 16);
    return p;
}

TfrmOperUserSet::TfrmOperUserSet(QWidget *owner, int kind)
    : TfrmMasterData(owner, S("TfrmOperUserSet"), operatorKind(kind).caption, DMod->ADOTableOperUserSet,
                     Buttons{"BitBtn1", "BtnSave", "BitBtn2", "BitBtn3", S("添加(&A)"), S("保存(&S)"), S("删除(&D)"), S("确定")}),
      m_kind(operatorKind(kind).kind), m_table(operatorKind(kind).table)
{
    const OperatorKind &k = operatorKind(kind);
    // Has to come before FormCreate(), which opens the dataset on the table chosen here.
    m_dm->SetOperUserTable(m_table);
    BtnOK->setDefault(true);

    EditCode = edit(S("员工代码"), DBEdit::Text, 6);
    EditCode->setObjectName(S("DBEdit1"));
    EditCode->setStyleSheet(S("color: maroon; font-weight: bold;"));
    addRow(S("员工代码："), EditCode, 0, S("6位"));
    EditName = edit(S("员工姓名"), DBEdit::Text, 8);
    EditName->setObjectName(S("DBEdit2"));
    addRow(S("姓名："), EditName);
    Password = new PasswordField(m_ds, this);
    addRow(S("登陆密码："), Password, 0, S("( 最多允许 12位 字符 )"));
    CheckEnabled = check(S("启用状态"), S("启用状态"));
    CheckEnabled->setStyleSheet(S("color: red;"));
    addRow(QString(), CheckEnabled);
    ImagePicker = new QListWidget(this);
    ImagePicker->setObjectName(S("ImagePicker"));
    ImagePicker->setViewMode(QListView::IconMode);
    ImagePicker->setIconSize(QSize(48, 48));
    ImagePicker->setFlow(QListView::LeftToRight);
    ImagePicker->setWrapping(false);
    ImagePicker->setFixedHeight(86);
    ImagePicker->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImagePicker->setMovement(QListView::Static);
    for (int i = 0; i < AvatarCount; ++i) new QListWidgetItem(QIcon(avatar(i)), QString(), ImagePicker);
    addRow(S("头像："), ImagePicker);

    PanelRights = new QGroupBox(k.rights.isEmpty() && m_kind != 0 ? QString() : S("操作权限定义："), this);
    PanelRights->setObjectName(QString::fromLatin1(k.panel));
    auto *rl = new QGridLayout(PanelRights);
    // More than ten rights are split into two columns, rounded up: 13 give (13 + 1) / 2 = 7, so
    // rights 0 to 6 fill the first column and 7 to 12 the second.
    const int perColumn = k.rights.size() > 10 ? (k.rights.size() + 1) / 2 : k.rights.size();
    for (int i = 0; i < k.rights.size(); ++i) {
        DBCheckBox *c = check(k.rights[i].first, k.rights[i].second);
        Rights << c;
        rl->addWidget(c, perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
    }
    // The first row below the rights, as the first column is the longest.
    int next = perColumn;
    if (m_kind == 0) {
        EditOrderLimit = edit(S("落单金额上限"), DBEdit::Money);
        EditOrderLimit->setObjectName(S("DBEditOrderLimit"));
        placeField(PanelRights, rl, next++, 0, S("落单金额上限："), EditOrderLimit);
        rl->addWidget(new QLabel(S("如果为“0”，则视为没有限制。"), PanelRights), next++, 0, 1, 3);
    }
    if (m_kind == 3) {
        LookupDept = lookup(S("所属出品部门"), m_dm->ADOQueryMakeMenuDept, S("部门代码"), S("部门名称"));
        placeField(PanelRights, rl, next++, 0, S("所属出品部门："), LookupDept);
    }
    body()->addWidget(PanelRights);

    DBAdvStringGrid1 = grid({{S("员工姓名"), S("员工姓名"), 90}, {S("员工代码"), S("员工代码"), 70}});
    DBAdvStringGrid1->setObjectName(S("DBAdvStringGrid1"));
    DBAdvStringGrid1->setFixedWidth(190);
    auto *split = new QHBoxLayout;
    split->addWidget(DBAdvStringGrid1);
    auto *right = new QVBoxLayout;
    body()->removeItem(fields());
    body()->removeWidget(PanelRights);
    right->addLayout(fields());
    right->addWidget(PanelRights);
    right->addStretch();
    split->addLayout(right, 1);
    body()->addLayout(split, 1);

    connect(m_ds, &Dataset::scrolled, this, &TfrmOperUserSet::showAvatar);
    connect(m_ds, &Dataset::opened, this, &TfrmOperUserSet::showAvatar);
    connect(m_ds, &Dataset::stateChanged, this, &TfrmOperUserSet::updateEditability);
    // Choosing another picture, by mouse or by the arrow keys, is a change
    // that a row change saves and the close query asks about.
    const auto pictureChosen = [this] {
        // Only marks the row as being changed; the chosen index itself is read from the strip by
        // saveRecord().
        if (m_ds->isActive() && !m_ds->isModified() && !m_ds->isEmpty()) guarded([&] { m_ds->edit(); });
    };
    // A click on the picture that is already current raises itemClicked but not currentRowChanged,
    // so both are connected.
    connect(ImagePicker, &QListWidget::itemClicked, this, pictureChosen);
    connect(ImagePicker, &QListWidget::currentRowChanged, this, pictureChosen);
    resize(m_kind == 4 ? 900 : 760, m_kind == 4 ? 640 : 560);
    FormCreate();
}

// The last row's code, or nothing for an empty table, becomes the base from which newRecord()
// looks for a free one. The two calls at the end set up the controls without relying on dataset
// signals having fired.
void TfrmOperUserSet::FormCreate()
{
    guarded([&] {
        ensureOpen(m_dm->ADOQueryMakeMenuDept);
        ensureOpen(m_ds);
        m_ds->last();
        m_baseCode = m_ds->isEmpty() ? QString() : m_ds->field(S("员工代码")).asTrimmed();
    });
    showAvatar();
    updateEditability();
}

// currentRow() is -1 when nothing is selected, which counts as picture 0.
int TfrmOperUserSet::avatarIndex() const { return qMax(0, ImagePicker->currentRow()); }

// A stored code outside 0 to AvatarCount - 1 is shown as picture 0, and the next save of that row
// writes the 0.
void TfrmOperUserSet::showAvatar()
{
    if (!m_ds->isActive() || m_ds->isEmpty()) return;
    const int i = m_ds->field(S("头像代码")).asInt();
    // Unblocked, currentRowChanged would reach pictureChosen and put a row into edit merely for
    // being visited.
    const QSignalBlocker shown(ImagePicker);   // the row's own picture is no change
    ImagePicker->setCurrentRow(i >= 0 && i < AvatarCount ? i : 0);
}

void TfrmOperUserSet::updateEditability()
{
    // Codes and names come from the personnel files in mode 1; a saved
    // row's code never changes.
    const bool numbered = m_dm->NewOperMode != 1;
    EditCode->setReadOnly(!numbered || m_ds->state() != Dataset::Insert);
    EditName->setReadOnly(!numbered);
}

// A pending row must be saved first, or nothing is added. Outside mode 1 the next free code is
// taken; in mode 1 the picker supplies code and name. All refusals happen before append(), so they
// leave no blank row.
void TfrmOperUserSet::newRecord()
{
    if (m_ds->isModified() && !saveNow()) return;
    const QSqlDatabase db = m_ds->database();
    QString code, name;
    if (m_dm->NewOperMode != 1) {
        const std::optional<QString> next = takeCode(nextFreeOperatorCode(db, m_table, m_baseCode), OperatorLimitText);
        if (!next) return;
        code = *next;
        // Moves on as soon as the code is taken, even if the new row is later dropped.
        m_baseCode = code;
    } else {
        TfrmSelectUser picker(this);
        if (dlg::showModal(&picker) != mrOk) return;
        code = picker.code();
        name = picker.name();
        const Outcome excluded = exclusionOf(db, m_table, code);
        if (!excluded.done()) {
            dlg::showMessage(this, excluded.reason, MasterTitle, MsgIcon::Error);
            return;
        }
        if (codeInTable(db, m_table, code)) {
            dlg::showMessage(this, OperatorTakenText, MasterTitle, MsgIcon::Error);
            // Shows the row the chosen person already has in this table.
            m_ds->locate(S("员工代码"), code);
            return;
        }
    }
    // Read before append(), because moving to the new row can run showAvatar(), which would reset
    // the strip.
    const int picture = avatarIndex();
    m_ds->append();
    m_ds->setValue(S("员工代码"), code);
    m_ds->setValue(S("员工姓名"), name);
    m_ds->setValue(S("头像代码"), picture);
    // In mode 1 the name is filled in and read-only, so typing starts at the password.
    focusLater(m_dm->NewOperMode != 1 ? static_cast<QWidget *>(EditName) : Password->Edit);
}

void TfrmOperUserSet::saveRecord()
{
    // The separate isNull() test gives a row without a picture code one even where the comparison
    // finds no difference.
    if (m_ds->field(S("头像代码")).asInt() != avatarIndex() || m_ds->field(S("头像代码")).isNull())
        m_ds->setValue(S("头像代码"), avatarIndex());
    const QString password = Password->typed();
    const Outcome saved = saveOperatorRow(m_ds->database(), *m_ds, m_table, password, m_dm->UserID);
    if (!saved.done()) {
        dlg::showMessage(this, saved.reason, MasterTitle, MsgIcon::Error);
        return;
    }
    m_baseCode = m_ds->field(S("员工代码")).asTrimmed();
    if (!password.isEmpty()) m_dm->LogRecord(m_ds, S("设置密码"));
    // The row is already saved at this point; the message only informs.
    if (m_ds->field(S("启用状态")).asBool() && m_ds->field(S("密码")).asString().isEmpty())
        dlg::showMessage(this, NoPasswordText, MasterTitle, MsgIcon::Information);
}

void TfrmOperUserSet::deleteCurrent()
{
    // The row with code 000000 is kept, without a message.
    if (m_ds->field(S("员工代码")).asTrimmed() == QLatin1String("000000")) return;
    // Taken while the row still exists, but logged only after the deletion has succeeded.
    const QString desc = m_dm->RecordDescription(m_ds);
    const Outcome deleted = deleteOperatorRow(m_ds->database(), *m_ds, m_table, m_dm->UserID);
    if (!deleted.done()) {
        dlg::showMessage(this, deleted.reason, MasterTitle, MsgIcon::Error);
        return;
    }
    m_dm->WriteOperateLog(S("删除"), desc);
}

void TfrmOperUserSet::OKClick()
{
    // A save that does not go through keeps the form open with the row still pending.
    if (m_ds->isModified() && !saveNow()) return;
    done(mrOk);
}

} // namespace ktv::config
