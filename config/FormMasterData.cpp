/*
 * Implements the frame shared by the master-data dialogs: it lays out header, fields, grid and
 * buttons over one dataset and runs adding, saving, deleting and closing. Subclasses place their
 * fields with the building helpers and then call FormCreate, which loads the data. The save
 * button, the close query and the dataset's save hook all pass through saveNow, so the same checks
 * apply whichever way a row is saved. The code list at the end is a complete dialog built from
 * these parts.
 */
#include "config/FormMasterData.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include "platform/StatusNote.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace ktv::config {

TfrmMasterData::TfrmMasterData(QWidget *owner, const QString &objectName, const QString &title, Dataset *ds,
                               const Buttons &b)
    : KDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_dm(DMod), m_ds(ds)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setFont(uiFont(10));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    auto *header = headerStrip(this, title, QStyle::SP_FileDialogDetailedView, Qt::white, QColor(0x1F, 0x3A, 0x68), 16,
                               &HeaderTitle);
    root->addWidget(header);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(10, 6, 10, 0);
    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(8);
    m_body->addLayout(m_fields);
    root->addLayout(m_body, 1);

    m_buttons = new QHBoxLayout;
    m_buttons->setContentsMargins(10, 4, 10, 0);
    m_buttons->addWidget(new StatusNote(this));
    m_buttons->addStretch();
    root->addLayout(m_buttons);
    BtnAdd = addButton(b.add, b.addCaption);
    BtnSave = addButton(b.save, b.saveCaption);
    BtnDelete = addButton(b.remove, b.removeCaption);
    BtnOK = addButton(b.ok, b.okCaption);
    connect(BtnAdd, &QPushButton::clicked, this, &TfrmMasterData::AddClick);
    connect(BtnSave, &QPushButton::clicked, this, &TfrmMasterData::SaveClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmMasterData::DeleteClick);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmMasterData::OKClick);
    // Lets the dataset ask this dialog before it posts on its own, so a row move runs canSave and
    // saveRecord too.
    m_ds->setSaveHook(this, [this](Dataset &) { return saveNow(); });
}

// The hook captures this dialog, so it has to go before the dialog does; the dataset must
// therefore still exist at this point.
TfrmMasterData::~TfrmMasterData() { m_ds->removeSaveHook(this); }

QPushButton *TfrmMasterData::addButton(const char *objectName, const QString &caption)
{
    auto *btn = new QPushButton(caption, this);
    btn->setObjectName(QString::fromLatin1(objectName));
    // Otherwise Enter in an edit field could press one of these buttons.
    btn->setAutoDefault(false);
    btn->setMinimumWidth(90);
    m_buttons->addWidget(btn);
    return btn;
}

QWidget *headerStrip(QWidget *parent, const QString &text, int pictureKind, const QColor &ground, const QColor &ink,
                     int pointSize, QLabel **title)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("PanelHeader"));
    header->setAutoFillBackground(true);
    QPalette p = header->palette();
    p.setColor(QPalette::Window, ground);
    p.setColor(QPalette::WindowText, ink);
    header->setPalette(p);
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(12, 6, 12, 6);
    auto *picture = new QLabel(header);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(parent->style()->standardIcon(QStyle::StandardPixmap(pictureKind)).pixmap(44, 44));
    hl->addWidget(picture);
    auto *t = new QLabel(text, header);
    t->setObjectName(QStringLiteral("LabelTitle"));
    t->setFont(uiFont(pointSize, true));
    hl->addWidget(t, 1);
    // Callers that never change the title later leave the pointer null.
    if (title) *title = t;
    return header;
}

// Each column pair takes three grid columns for label, control and hint: col 0 uses 0 to 2, col 1
// uses 3 to 5. The hint's column stays reserved when the hint is empty.
QLabel *placeField(QWidget *parent, QGridLayout *grid, int row, int col, const QString &label, QWidget *control,
                   const QString &hint)
{
    auto *l = new QLabel(label, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(l, row, col * 3);
    grid->addWidget(control, row, col * 3 + 1);
    if (!hint.isEmpty()) {
        auto *h = new QLabel(hint, parent);
        h->setStyleSheet(QStringLiteral("color: red;"));
        grid->addWidget(h, row, col * 3 + 2);
    }
    return l;
}

QLabel *TfrmMasterData::addRow(const QString &label, QWidget *control, int col, const QString &hint)
{
    // Each column pair counts its own rows, so filling one does not push the other down. m_nextRow
    // has four entries, so col must be 0 to 3.
    return placeField(this, m_fields, m_nextRow[col]++, col, label, control, hint);
}

DBEdit *TfrmMasterData::edit(const QString &field, DBEdit::Kind kind, int maxLength)
{
    auto *e = new DBEdit(m_ds, field, this, kind);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

DBCheckBox *TfrmMasterData::check(const QString &field, const QString &caption)
{
    return new DBCheckBox(m_ds, field, caption, this);
}

DBLookupComboBox *TfrmMasterData::lookup(const QString &field, Dataset *list, const QString &key, const QString &shown)
{
    // Two combo boxes may share a list; it is entered once so that FormCreate reads it once.
    if (!lookups.contains(list)) lookups << list;
    return new DBLookupComboBox(m_ds, field, list, key, shown, this);
}

DBGrid *TfrmMasterData::grid(const QList<DatasetModel::Column> &columns)
{
    Grid = new DBGrid(m_ds, columns, this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    return Grid;
}

namespace {
// Belongs to the watched widget and is destroyed with it, so onFocusOut need not keep the pointer.
// Returning false lets the widget handle the event as usual.
class FocusOutFilter : public QObject {
public:
    FocusOutFilter(QWidget *w, std::function<void()> fn) : QObject(w), m_fn(std::move(fn)) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::FocusOut) m_fn();
        return false;
    }
private:
    std::function<void()> m_fn;
};
} // namespace

bool appendWithSixDigitCode(QWidget *parent, Dataset *ds, const QString &codeField, QWidget *nameEdit)
{
    QString last;
    if (!ds->isEmpty()) {
        // Only the last row is looked at, so the dataset must be sorted by code. An empty list
        // leaves the text empty, which yields the first code.
        ds->last();
        last = ds->field(codeField).asTrimmed();
    }
    const CodeOutcome c = nextSixDigitCode(last);
    if (!c.made()) {
        dlg::showMessage(parent, c.kind == CodeOutcome::AtLimit ? QStringLiteral("代码已经达到999999，不能再增加。") : c.error,
                         c.kind == CodeOutcome::AtLimit ? MasterTitle : Application::exceptionTitle, MsgIcon::Error);
        return false;
    }
    // Appending waits until a code exists, so a refusal leaves no pending row behind.
    ds->append();
    ds->setValue(codeField, c.code);
    if (nameEdit) nameEdit->setFocus();
    return true;
}

void onFocusOut(QWidget *w, std::function<void()> fn) { new FocusOutFilter(w, std::move(fn)); }

void TfrmMasterData::placeGrid(DBGrid *g, int stretch) { m_body->addWidget(g, stretch); }

void TfrmMasterData::focusLater(QWidget *w)
{
    if (w) w->setFocus();
}

// Runs fn at once, so lambdas may capture locals by reference. False means that something was
// thrown and already shown; callers need not report it again.
bool TfrmMasterData::guarded(const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        showCaughtException();
        return false;
    }
}

QString TfrmMasterData::tableMax(const QString &table, const QString &column) const
{
    // Names cannot be bound as SQL parameters and are put into the text, so pass only fixed table
    // and column names. MAX over no rows is NULL, which becomes "".
    return scalar(m_ds->database(), QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table)).toString().trimmed();
}

void TfrmMasterData::ensureOpen(Dataset *ds)
{
    // What another station changed since the last dialog shows on opening.
    ds->refresh();
}

std::optional<QString> TfrmMasterData::takeCode(const CodeOutcome &c, const QString &limitText,
                                                const QString &limitTitle, MsgIcon icon)
{
    switch (c.kind) {
    case CodeOutcome::Made: return c.code;
    case CodeOutcome::AtLimit: dlg::showMessage(this, limitText, limitTitle, icon); break;
    case CodeOutcome::NotANumber: dlg::showMessage(this, c.error, Application::exceptionTitle, MsgIcon::Error); break;
    }
    return std::nullopt;
}

// Call it at the end of a subclass constructor, when lookup() has collected the lists. They are
// read before the dialog's own rows, and the first error ends the whole sequence.
void TfrmMasterData::FormCreate()
{
    guarded([&] {
        for (Dataset *d : lookups) ensureOpen(d);
        ensureOpen(m_ds);
        if (firstOnCreate) m_ds->first();
    });
}

void TfrmMasterData::newRecord() { m_ds->append(); }

void TfrmMasterData::AddClick() { guarded([&] { newRecord(); }); }

bool TfrmMasterData::saveNow()
{
    if (!canSave()) return false;
    return guarded([&] {
        m_ds->edit();   // no change while inserting
        // The post can end without an exception and still leave the row pending; the isModified
        // test after it turns that into false as well.
        saveRecord();
    }) && !m_ds->isModified();
}

void TfrmMasterData::SaveClick()
{
    if (!m_ds->isActive()) return;
    // Nothing to save on an empty list: no blank row is made.
    if (m_ds->state() == Dataset::Browse && m_ds->isEmpty()) return;
    if (saveNow()) noteSaved(this);
}

void TfrmMasterData::deleteCurrent()
{
    // Logged first, while the row to be deleted is still the current one.
    m_dm->LogRecord(m_ds, QStringLiteral("删除"));
    m_ds->deleteRecord();
}

void TfrmMasterData::DeleteClick()
{
    guarded([&] {
        if (!m_ds->isActive()) return;
        // A new row on an empty list must get past this test to reach the cancel below. With
        // deleteGuarded off, the error thrown here is shown by guarded.
        if (m_ds->isEmpty() && m_ds->state() != Dataset::Insert) {
            if (deleteGuarded) return;
            throw DbError(QStringLiteral("无法在空数据集上执行此操作"));
        }
        // A row still being inserted was never posted, so dropping it is enough and nothing is
        // logged.
        if (m_ds->state() == Dataset::Insert) {
            m_ds->cancel();
            return;
        }
        deleteCurrent();
    });
}

void TfrmMasterData::OKClick() { done(okResult); }

bool TfrmMasterData::FormCloseQuery()
{
    if (!m_ds->isModified()) return true;
    switch (dlg::askYesNoCancel(this, QStringLiteral("是否保存当前设置？"), closeQueryTitle, MsgIcon::Question)) {
    case mrYes:
        // If the save is refused or fails, the answer is false and the dialog stays open with the
        // row still pending.
        return saveNow();
    case mrNo:
        m_ds->cancel();
        return true;
    default:
        return false;
    }
}

void TfrmMasterData::done(int r)
{
    // The result is passed on only after the close query agrees, so OK on a changed row can still
    // leave the dialog open.
    if (!FormCloseQuery()) return;
    KDialog::done(r);
}

} // namespace ktv::config

namespace ktv::config {

TfrmCodeNameList::TfrmCodeNameList(QWidget *owner, const Spec &spec)
    : TfrmMasterData(owner, QString::fromLatin1(spec.objectName), spec.title, spec.dataset)
{
    // Both flags are set before FormCreate below, which reads firstOnCreate.
    deleteGuarded = spec.deleteGuarded;
    firstOnCreate = spec.firstOnCreate;
    EditCode = edit(spec.codeField, DBEdit::Text, spec.codeWidth);
    EditCode->setObjectName(QStringLiteral("DBEdit1"));
    addRow(spec.codeLabel, EditCode, 0, spec.codeHint);
    EditName = edit(spec.nameField, DBEdit::Text, 20);
    EditName->setObjectName(QStringLiteral("DBEdit2"));
    addRow(spec.nameLabel, EditName);
    // The headings reuse the field labels without their last character: "部门代码：" becomes "部门代码". A
    // label in the Spec must therefore end in a one-character colon.
    placeGrid(grid({{spec.codeField, spec.codeLabel.chopped(1), 90}, {spec.nameField, spec.nameLabel.chopped(1), 200}}));
    resize(420, 420);
    // Called from a constructor, this runs the version known to this class; an override in a class
    // derived from it would not be reached.
    FormCreate();
}

void TfrmCodeNameList::newRecord()
{
    TfrmMasterData::newRecord();
    // The code is typed by hand in these lists, so entry starts there. If the append throws, the
    // focus stays put and AddClick shows the error.
    focusLater(EditCode);
}

} // namespace ktv::config
