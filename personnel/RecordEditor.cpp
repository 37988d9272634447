/*
 * Edits one dataset record in a dialog: the add helpers create named controls and bind them to
 * fields, and the closing logic decides between saving, dropping and staying open. Whether to ask
 * the user depends on m_shown, a snapshot of the field values that recordChanged() compares with
 * the current ones. Save() comes from the subclass and is reached from OkClick(), from done() and
 * from the dataset's save hook. The dataset has to outlive the editor, because the destructor
 * still calls it.
 */
#include "personnel/RecordEditor.h"
#include "personnel/DataModule.h"
#include "platform/CompareAndSet.h"
#include <QEvent>
#include <QTimer>

namespace ktv::personnel {

// Gives "1.5" to "2.0" as text; 17 splits into 1 and 7 and becomes "1.7", with no rounding
// involved.
QStringList heightList()
{
    QStringList out;
    for (int i = 15; i <= 20; ++i) out << QStringLiteral("%1.%2").arg(i / 10).arg(i % 10);
    return out;
}

TRecordEditor::TRecordEditor(QWidget *owner, const char *name, const QString &caption, Dataset *ds,
                             const QString &closeQuestion)
    : KDialog(owner), Binder(new FieldBinder(ds, this)), m_ds(ds), m_question(closeQuestion)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    // A saved or dropped record is no longer the one shown.
    connect(ds, &Dataset::stateChanged, this, [this] {
        // With the snapshot gone, a further edit in the same window counts as changed until
        // markUnchanged() runs again.
        if (!m_ds->isModified()) m_shown.clear();
    });
    m_ds->setSaveHook(this, [this](Dataset &) { return Save(); });
}

// The hook holds a pointer to this editor, so it has to go before the object does; a later post by
// the dataset would otherwise call Save() on a destroyed dialog.
TRecordEditor::~TRecordEditor() { m_ds->removeSaveHook(this); }

void TRecordEditor::Discard() { m_ds->cancel(); }

// Copies the values in field order, the order recordChanged() compares them in. When nothing is
// being edited the snapshot stays empty, which is harmless because recordChanged() then returns
// false before looking at it.
void TRecordEditor::markUnchanged()
{
    m_shown.clear();
    if (!m_ds->isModified()) return;
    for (int i = 0; i < m_ds->fieldCount(); ++i) m_shown << m_ds->field(i).value();
}

// Compares values, not keystrokes: a field that was altered and then set back is no change. A
// record in edit without a matching snapshot counts as changed, so done() asks before dropping it.
bool TRecordEditor::recordChanged() const
{
    if (!m_ds->isModified()) return false;
    if (m_shown.size() != m_ds->fieldCount()) return true;
    for (int i = 0; i < m_ds->fieldCount(); ++i)
        if (!sameStoredValue(m_shown.at(i), m_ds->field(i).value())) return true;
    return false;
}

void TRecordEditor::showEvent(QShowEvent *e)
{
    markUnchanged();
    KDialog::showEvent(e);
}

// A failed Save() leaves the window open, so the user can correct the input and try again.
void TRecordEditor::OkClick()
{
    if (Save()) QDialog::done(mrOk);
}

// QDialog::reject() ends in done(), so Escape passes through the same closing rule as a button
// that ends the dialog.
void TRecordEditor::done(int r)
{
    if (r == mrOk) {
        // Nothing is saved on this path, so code that calls done(mrOk) has to have saved the
        // record first.
        QDialog::done(r);
        return;
    }
    if (!isDirty()) {
        // Nothing typed: a record started here is dropped without a question.
        if (m_ds->isModified()) Discard();
        QDialog::done(r);
        return;
    }
    // Yes closes with mrOk in place of the r passed in, and only if Save() succeeded. No keeps r.
    // Any other answer returns without closing, and the edit goes on.
    switch (dlg::askYesNoCancel(this, m_question, TDMod::Title(), MsgIcon::Question)) {
    case mrYes:
        if (Save()) QDialog::done(mrOk);
        return;
    case mrNo:
        Discard();
        QDialog::done(r);
        return;
    default:
        return;
    }
}

// Ties the object name to the column: the field 性别 gives "db_性别", so a control can be found by its
// field.
static QString controlName(const QString &field) { return QStringLiteral("db_") + field; }

QLineEdit *TRecordEditor::addEdit(QGridLayout *g, int row, int col, const QString &field, const QString &caption,
                                  bool readOnly)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(controlName(field));
    e->setReadOnly(readOnly);
    // Wide enough for the longest fixed-width value kept here, an 18-digit
    // identity number (file numbers and phone numbers are shorter).
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(18, QLatin1Char('0'))) + 16);
    // A logical column covers two grid columns: col = 2 puts the caption in column 4 and the
    // control in column 5.
    g->addWidget(new QLabel(caption, this), row, col * 2);
    g->addWidget(e, row, col * 2 + 1);
    Binder->bind(e, field);
    return e;
}

QComboBox *TRecordEditor::addCombo(QGridLayout *g, int row, int col, const QString &field, const QString &caption,
                                   const QStringList &items, bool editable)
{
    auto *c = new QComboBox(this);
    c->setObjectName(controlName(field));
    c->setEditable(editable);
    c->addItems(items);
    // Adding the items selected the first one. The selection is cleared before bind(), so no
    // suggestion is standing in the box when the binder takes over.
    c->setCurrentIndex(-1);
    g->addWidget(new QLabel(caption, this), row, col * 2);
    g->addWidget(c, row, col * 2 + 1);
    Binder->bind(c, field);
    return c;
}

QDateEdit *TRecordEditor::addDate(QGridLayout *g, int row, int col, const QString &field, const QString &caption)
{
    auto *d = new QDateEdit(this);
    d->setObjectName(controlName(field));
    g->addWidget(new QLabel(caption, this), row, col * 2);
    g->addWidget(d, row, col * 2 + 1);
    Binder->bind(d, field);
    return d;
}

QCheckBox *TRecordEditor::addCheck(QGridLayout *g, int row, int col, const QString &field, const QString &caption)
{
    auto *c = new QCheckBox(caption, this);
    c->setObjectName(controlName(field));
    // The check box carries its own caption, so the caption half of the pair stays empty and the
    // box lines up with the other controls.
    g->addWidget(c, row, col * 2 + 1);
    Binder->bind(c, field);
    return c;
}

QPlainTextEdit *TRecordEditor::addMemo(QWidget *parent, const QString &field)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(controlName(field));
    Binder->bind(m, field);
    return m;
}

// Fills three pairs per row. row++ stands in the third call of a row and takes effect after that
// call has its old value, so it has to stay with the last control when one is added or moved. The
// block takes eight rows: starting at row 2 it returns 10.
int TRecordEditor::addPersonalFields(QGridLayout *g, int row)
{
    const QStringList levels{QStringLiteral("一般"), QStringLiteral("良好"), QStringLiteral("优秀"), QStringLiteral("出众")};
    addCombo(g, row, 0, QStringLiteral("性别"), QStringLiteral("性别："), {QStringLiteral("男"), QStringLiteral("女")});
    addDate(g, row, 1, QStringLiteral("出生日期"), QStringLiteral("出生日期："));
    addCombo(g, row++, 2, QStringLiteral("民族"), QStringLiteral("民族："),
             {QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("维吾尔族"), QStringLiteral("藏族")});
    watchIdNumber(addEdit(g, row, 0, QStringLiteral("身份证号码"), QStringLiteral("身份证号码：")));
    addCombo(g, row, 1, QStringLiteral("户口所在地"), QStringLiteral("户口所在地："),
             {QStringLiteral("洛阳市"), QStringLiteral("深圳市"), QStringLiteral("北京市"), QStringLiteral("南京市"),
              QStringLiteral("杭州市")});
    addEdit(g, row++, 2, QStringLiteral("联系电话"), QStringLiteral("联系电话："));
    addEdit(g, row, 0, QStringLiteral("联系地址"), QStringLiteral("联系地址："));
    addEdit(g, row, 1, QStringLiteral("邮编"), QStringLiteral("邮编："));
    addEdit(g, row++, 2, QStringLiteral("电子邮件"), QStringLiteral("电子邮件："));
    addCheck(g, row, 0, QStringLiteral("入团否"), QStringLiteral("团员"));
    addCheck(g, row, 1, QStringLiteral("入党否"), QStringLiteral("党员"));
    addCombo(g, row++, 2, QStringLiteral("宗教信仰"), QStringLiteral("宗教信仰："),
             {QStringLiteral("伊斯兰教"), QStringLiteral("佛教"), QStringLiteral("基督教")});
    addCombo(g, row, 0, QStringLiteral("学历"), QStringLiteral("学历："),
             {QStringLiteral("博士"), QStringLiteral("硕士"), QStringLiteral("本科"), QStringLiteral("大专"),
              QStringLiteral("中专"), QStringLiteral("高中"), QStringLiteral("初中"), QStringLiteral("其他")});
    addEdit(g, row, 1, QStringLiteral("毕业院校"), QStringLiteral("毕业院校："));
    addDate(g, row++, 2, QStringLiteral("毕业时间"), QStringLiteral("毕业时间："));
    addCombo(g, row, 0, QStringLiteral("所学专业"), QStringLiteral("所学专业："),
             {QStringLiteral("餐饮"), QStringLiteral("旅游"), QStringLiteral("计算机"), QStringLiteral("商务"),
              QStringLiteral("建筑")});
    addDate(g, row, 1, QStringLiteral("参加工作时间"), QStringLiteral("参加工作时间："));
    addCombo(g, row++, 2, QStringLiteral("身高"), QStringLiteral("身高："), heightList());
    addCombo(g, row, 0, QStringLiteral("体重"), QStringLiteral("体重："),
             {QStringLiteral("80"), QStringLiteral("85"), QStringLiteral("90"), QStringLiteral("95"), QStringLiteral("100"),
              QStringLiteral("150"), QStringLiteral("110"), QStringLiteral("120"), QString()});
    addCombo(g, row, 1, QStringLiteral("血型"), QStringLiteral("血型："),
             {QStringLiteral("A型"), QStringLiteral("B型"), QStringLiteral("AB型"), QStringLiteral("O型"),
              QStringLiteral("Q型"), QString()});
    addCombo(g, row++, 2, QStringLiteral("性格特征"), QStringLiteral("性格特征："),
             {QStringLiteral("外向"), QStringLiteral("内向"), QStringLiteral("温和"), QStringLiteral("暴躁"),
              QStringLiteral("随和")});
    addCombo(g, row, 0, QStringLiteral("外语技能种类"), QStringLiteral("外语种类："),
             {QStringLiteral("英语"), QStringLiteral("法语"), QStringLiteral("韩语"), QStringLiteral("日语"),
              QStringLiteral("德语")});
    addCombo(g, row, 1, QStringLiteral("外语能力"), QStringLiteral("外语能力："), levels);
    addCombo(g, row++, 2, QStringLiteral("计算机应用能力"), QStringLiteral("计算机应用能力："), levels);
    return row;
}

// One edit is watched at a time. A second call replaces m_idEdit, and the filter left on the
// earlier edit then matches nothing.
void TRecordEditor::watchIdNumber(QLineEdit *edit)
{
    m_idEdit = edit;
    edit->installEventFilter(this);
}

bool TRecordEditor::eventFilter(QObject *o, QEvent *e)
{
    // The focus change is still under way here, so an immediate setFocus() could be undone by it;
    // the zero timer runs once control is back in the event loop. The edit is also the timer's
    // context object, so nothing runs if it is destroyed first. The event itself is passed on, not
    // consumed.
    if (o == m_idEdit && e->type() == QEvent::FocusOut && !Binder->hidePersonal()) {
        if (!DMod->CheckIDNumber(m_ds, m_idEdit->text()))
            QTimer::singleShot(0, m_idEdit, [w = m_idEdit] { w->setFocus(); });
    }
    return KDialog::eventFilter(o, e);
}

} // namespace ktv::personnel
