/*
 * Builds and runs the screening screen in two modes: fixed conditions laid out from conditionTable
 * and groupTable, or a formula panel that edits an expression. Construction places the controls
 * through SentenceRow in tab order and records them in m_conditions and m_groups by condition or
 * group id; formula() reads a Formula out of them and showFormula writes one back. The formula
 * list, the name box and the save and delete buttons edit the formula book on disk, and the signal
 * combo chooses which stored formula flags signal days. Number boxes are checked when focus leaves
 * them and again before a save or run, with m_checking keeping the check from re-entering itself.
 * A run hides this screen behind the search notice, then opens the chart on the hits or reopens
 * this screen.
 */
#include "query/screens/screening_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>

#include "base/gbk.h"
#include "base/numbers.h"
#include "base/trim.h"
#include "formula/formula_library.h"
#include "formula/parameters.h"
#include "formula/screens/formula_panel.h"
#include "query/formula_book.h"
#include "query/formula_codec.h"
#include "query/formula_controls.h"
#include "query/formula_screening.h"
#include "query/screening_run.h"
#include "query/screens/screening_layout.h"
#include "query/signal_formula.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/screen_requests.h"
#include "shell/widgets.h"
#include "store/store.h"

namespace hf {
namespace {

using namespace palette;
namespace L = screeningLayout;

// Both q overloads treat text as UTF-8; s8 converts back, so names and operands round-trip between
// the controls and the formula code.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s8(const QString& s) { return s.toStdString(); }
QString q(const char* s) { return QString::fromUtf8(s); }

// Rounds down, for example 7.9 becomes 7; dayCountLeft uses it to drop the fraction of a day
// count.
double wholePart(double x) { return std::floor(x); }
// Reads the box through leadingNumber; whether the whole text is a number is decided separately by
// numberLeft.
double numberIn(const QLineEdit* box) { return leadingNumber(s8(box->text())); }

}  // namespace

// Places the controls of one sentence left to right inside a parent (a frame or the screen).
class SentenceRow {
public:
    // x advances with each control while y stays fixed; for example, a check at x 120 and width
    // 780 leaves the next control at 120 + 780 + 60 = 960.
    SentenceRow(QWidget* parent, L::RowStart start, const QFont& font)
        : m_parent(parent), m_x(start.x), m_y(start.y), m_font(font) {}

    // A label sits 15 twips lower and is 285 twips tall (315 - 2 * 15), centred, and is followed
    // by no gap.
    QLabel* label(const QString& text, int w) {
        auto* l =
            makeLabel(m_parent, QString(), text, Box{m_x, m_y + L::kLabelTopInset, w, L::kLabelHeight}, m_font, kBlack);
        l->setAlignment(Qt::AlignCenter);
        m_x += w;
        return l;
    }
    QCheckBox* check(int k, const QString& caption, int w) {
        auto* c = new QCheckBox(caption, m_parent);
        c->setObjectName(QStringLiteral("Check%1").arg(k));
        c->setFont(m_font);
        c->setGeometry(twips::rect(Box{m_x, m_y, w, L::kRowHeight}));
        m_x += w + L::kGapAfterCheck;
        return c;
    }
    // Two option buttons in a container of their own, so they form one group.
    std::pair<QRadioButton*, QRadioButton*> pair(int first, const QString& firstCaption, int second,
                                                 const QString& secondCaption) {
        // QRadioButton auto-exclusivity works among siblings of the same parent, so each pair gets
        // its own container and every pair becomes a separate one-of-two group.
        auto* box = new QWidget(m_parent);
        box->setObjectName(QStringLiteral("Pair%1_%2").arg(first).arg(second));
        box->setGeometry(twips::rect(Box{m_x, m_y, L::kPairWidth, L::kRowHeight}));
        auto make = [&](int index, const QString& caption, int x) {
            auto* r = new QRadioButton(caption, box);
            r->setObjectName(QStringLiteral("Option1_%1").arg(index));
            r->setFont(m_font);
            r->setGeometry(twips::rect(Box{x, 0, L::kPairOptionWidth, L::kRowHeight}));
            return r;
        };
        // The second button starts at half the pair width, 780 twips into the container, and the
        // row then moves past the whole 1560-twip pair with no gap.
        auto result = std::make_pair(make(first, firstCaption, 0), make(second, secondCaption, L::kPairOptionWidth));
        m_x += L::kPairWidth;
        return result;
    }
    // The caller supplies the name (Text1_n, Text2, Text3) because other code finds these boxes by
    // name pattern.
    QLineEdit* box(const QString& name, int w) {
        auto* e = new QLineEdit(m_parent);
        e->setObjectName(name);
        e->setFont(m_font);
        e->setGeometry(twips::rect(Box{m_x, m_y, w, L::kRowHeight}));
        m_x += w + L::kGapAfterBox;
        return e;
    }
    // An editable combo with NoInsert accepts a typed operand without adding it to the list; index
    // -1 plus empty edit text makes it start blank.
    QComboBox* combo(int k, std::span<const char* const> items, int w) {
        auto* c = new QComboBox(m_parent);
        c->setObjectName(QStringLiteral("Combo%1").arg(k));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setFont(m_font);
        for (const char* item : items) c->addItem(QString::fromUtf8(item));
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        c->setGeometry(twips::rect(Box{m_x, m_y, w, L::kRowHeight}));
        m_x += w + L::kGapAfterCombo;
        return c;
    }

private:
    QWidget* m_parent;
    int m_x;
    int m_y;
    QFont m_font;
};

// The constructor builds the controls once; load fills them with data each time the screen is
// shown.
ScreeningScreen::ScreeningScreen(AppContext& context)
    : Screen(context, ScreenId::Screening, QString::fromUtf8(L::kWindowTitle), L::kWindowWidth, L::kWindowHeight,
             kMenuGrey) {
    setObjectName(QStringLiteral("frmtjxg"));
    build();
}

namespace {
// Built on first use and then shared by every row, list and caption in this file.
const QFont& rowFont() {
    static const QFont font = screenFont(kSongTi, L::kRowPoints);
    return font;
}
const QString kGreater = QStringLiteral("大于"), kLess = QStringLiteral("小于");
const QString kTotal = QStringLiteral("共有"), kConsecutive = QStringLiteral("连续");
const QString kDays = QStringLiteral("天");
}  // namespace

// The controls are made in the order a user tabs through them: the formula row, the
// conditions in table order (frame by frame), the search window and the buttons.
void ScreeningScreen::build() {
    buildHeading();
    buildFormulaRow();
    // The frames must exist before the conditions and the search-window row, because those look up
    // their parent in m_frames by frame number.
    buildFrames();
    for (const ConditionControls& entry : conditionTable()) buildCondition(entry);
    buildSpareButtons();
    buildWindowRow();
    buildButtons();
    // Comes after buildFrames because it adds the frames to m_conditionMode, and after the rows so
    // that the panel is created above them.
    buildModeSwitch();
    // Runs last because it gathers the number boxes from the filled m_conditions and m_groups.
    connectControls();
}

void ScreeningScreen::buildHeading() {
    auto* heading = makeLabel(this, QStringLiteral("Label1"), q(L::kHeadingText), L::kHeading,
                              screenFont(kKaiTi, L::kHeadingPoints, true), kDarkRed);
    heading->setAlignment(Qt::AlignCenter);
    new RuleLine(this, L::kRuleLeft, L::kHeadingRuleY, L::kRuleRight, L::kHeadingRuleY, L::kRulePixels, kDarkRed);
}

// 选择公式：[list]  公式名称 [name]  [删除公式]
void ScreeningScreen::buildFormulaRow() {
    SentenceRow row(this, L::kListRowAt, rowFont());
    // m_conditionMode collects the widgets that showMode hides in formula mode.
    m_conditionMode.push_back(row.label(q(L::kListCaption), L::kListCaptionWidth));
    // The formula list is a plain, non-editable combo at a fixed box, not a SentenceRow control;
    // the items are filled by load.
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("Combo15"));
    m_list->setFont(rowFont());
    m_list->setGeometry(twips::rect(L::kList));
    SentenceRow name(this, L::kNameRowAt, rowFont());
    m_conditionMode.push_back(name.label(q(L::kNameCaption), L::kNameCaptionWidth));
    m_name = name.box(QStringLiteral("Text2"), L::kNameWidth);
    m_delete = makeButton(this, QString::fromLatin1(L::kDeleteName), q(L::kDeleteCaption), L::kDelete,
                          screenFont(kSongTi, L::kDeletePoints, true));
    setButtonColour(m_delete, kPeach);
    m_conditionMode.insert(m_conditionMode.end(), {m_list, m_name, m_delete});
}

// 条件选股 | 公式选股, at the right of the heading.
void ScreeningScreen::buildModeSwitch() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("ModeSwitch"));
    box->setGeometry(twips::rect(L::kModeSwitch));
    // The first mode button starts checked, so the screen opens in condition mode; the second
    // becomes m_formulaMode, and its toggled signal switches the modes.
    for (int k = 0; k < 2; ++k) {
        auto* r = new QRadioButton(q(L::kModeCaptions[k]), box);
        r->setObjectName(QStringLiteral("Option2_%1").arg(k));
        r->setFont(rowFont());
        r->setGeometry(twips::rect(Box{k * L::kModeOptionWidth, 0, L::kModeOptionWidth, L::kRowHeight}));
        r->setChecked(k == 0);
        if (k == 1) m_formulaMode = r;
    }
    // The frames hold every condition, so hiding them hides all of the conditions in formula mode.
    m_conditionMode.insert(m_conditionMode.end(), m_frames.begin(), m_frames.end());
    // The panel covers the same area as the conditions and stays hidden until formula mode is
    // chosen.
    m_panel = new FormulaPanel(this, context().appDir, dialogs());
    m_panel->setGeometry(twips::rect(L::kFormulaPanel));
    m_panel->hide();
}

void ScreeningScreen::buildFrames() {
    const QFont frameFont = screenFont(kSongTi, L::kFramePoints, true);
    // Frames are stored in formulaFrames order, so an index into m_frames matches entry.frame and
    // kWindowFrame.
    for (const FrameLayout& entry : formulaFrames()) {
        auto* f = new QGroupBox(q(entry.caption), this);
        f->setObjectName(q(entry.name));
        f->setFont(frameFont);
        f->setGeometry(twips::rect(entry.box));
        m_frames.push_back(f);
    }
}

void ScreeningScreen::buildCondition(const ConditionControls& entry) {
    switch (entry.kind) {
        case ConditionKind::Reversal:
        case ConditionKind::VolumeRatio:
            buildSingleLine(entry);
            break;
        case ConditionKind::Focus:
        case ConditionKind::Ed:
            if (entry.line == 0) buildGroupHead(controlsOf(*entry.group));
            buildComparisonLine(entry);
            break;
        case ConditionKind::PriceRatio:
            buildPriceRatio(entry);
            break;
        case ConditionKind::EdValue:
            buildEdValueLine(entry);
            break;
    }
}

void ScreeningScreen::placeCheck(SentenceRow& row, const ConditionControls& entry, double width) {
    // The check goes into the slot of the condition's id, which is where formula() and showFormula
    // look for it.
    m_conditions[static_cast<std::size_t>(entry.id)].check = row.check(entry.check, q(entry.checkCaption), width);
}

void ScreeningScreen::placeComparison(SentenceRow& row, const ConditionControls& entry) {
    // The greater button comes first, on the left, and the less button second.
    auto [greater, less] = row.pair(entry.greater, kGreater, entry.less, kLess);
    auto& w = m_conditions[static_cast<std::size_t>(entry.id)];
    w.greater = greater;
    w.less = less;
}

// [连续|共有] [days]
void ScreeningScreen::placeGroupCount(SentenceRow& row, const GroupControls& entry) {
    auto& w = m_groups[static_cast<std::size_t>(entry.id)];
    // The consecutive button is placed first and total second; both and the day-count box go into
    // the group's slot by group id.
    std::tie(w.consecutive, w.total) = row.pair(entry.consecutive, kConsecutive, entry.total, kTotal);
    w.dayCount = row.box(QStringLiteral("Text1_%1").arg(entry.dayCountBox), L::kDayCountWidth);
}

// 反转数 [连续|共有] [days] 天 [大于|小于] [number], alone in its frame.
void ScreeningScreen::buildSingleLine(const ConditionControls& entry) {
    // Order along the line: check, count mode and days, the 天 label, the comparison, then the
    // number box.
    SentenceRow row(m_frames[static_cast<std::size_t>(entry.frame)], L::kSingleLineAt, rowFont());
    placeCheck(row, entry, L::kSingleCheckWidth);
    placeGroupCount(row, controlsOf(*entry.group));
    row.label(kDays, L::kSingleDaysWidth);
    placeComparison(row, entry);
    m_conditions[static_cast<std::size_t>(entry.id)].number =
        row.box(QStringLiteral("Text1_%1").arg(entry.numberBox), L::kSingleNumberWidth);
}

// [连续|共有] [days] 天内，各自满足：  over the four comparisons of a group.
void ScreeningScreen::buildGroupHead(const GroupControls& entry) {
    SentenceRow head(m_frames[static_cast<std::size_t>(entry.frame)], L::kGroupHeadAt, rowFont());
    placeGroupCount(head, entry);
    head.label(q(L::kGroupHeadCaption), L::kGroupHeadCaptionWidth);
}

// 条件k [operand] [大于|小于] [operand]
void ScreeningScreen::buildComparisonLine(const ConditionControls& entry) {
    const L::RowStart start{L::kComparisonFirstAt.x, L::kComparisonFirstAt.y + L::kComparisonStep * entry.line};
    SentenceRow row(m_frames[static_cast<std::size_t>(entry.frame)], start, rowFont());
    placeCheck(row, entry, L::kComparisonCheckWidth);
    auto& w = m_conditions[static_cast<std::size_t>(entry.id)];
    // Both operand combos are filled from the same operand list of the entry.
    w.left = row.combo(entry.leftCombo, entry.operands, L::kComparisonComboWidth);
    placeComparison(row, entry);
    w.right = row.combo(entry.rightCombo, entry.operands, L::kComparisonComboWidth);
}

// 条件 [连续|共有] [days] 天
// [operand] 比 [operand] [大于|小于] [percentage] %
void ScreeningScreen::buildPriceRatio(const ConditionControls& entry) {
    // The head row and the ratio row share one frame; the ratio row starts 360 twips lower.
    QWidget* frame = m_frames[static_cast<std::size_t>(entry.frame)];
    SentenceRow head(frame, L::kRatioHeadAt, rowFont());
    placeCheck(head, entry, L::kRatioCheckWidth);
    placeGroupCount(head, controlsOf(*entry.group));
    head.label(kDays, L::kRatioDaysWidth);
    SentenceRow row(frame, L::kRatioRowAt, rowFont());
    auto& w = m_conditions[static_cast<std::size_t>(entry.id)];
    w.left = row.combo(entry.leftCombo, entry.operands, L::kRatioComboWidth);
    row.label(QStringLiteral("比"), L::kRatioWordWidth);
    w.right = row.combo(entry.rightCombo, entry.operands, L::kRatioComboWidth);
    placeComparison(row, entry);
    w.number = row.box(QStringLiteral("Text1_%1").arg(entry.numberBox), L::kRatioNumberWidth);
    row.label(QStringLiteral("%"), L::kRatioPercentWidth);
}

// ED值k [operand] [大于|小于] [number]
void ScreeningScreen::buildEdValueLine(const ConditionControls& entry) {
    const L::RowStart start{L::kEdValueFirstAt.x, L::kEdValueFirstAt.y + L::kEdValueStep * entry.line};
    SentenceRow row(m_frames[static_cast<std::size_t>(entry.frame)], start, rowFont());
    placeCheck(row, entry, L::kEdValueCheckWidth);
    auto& w = m_conditions[static_cast<std::size_t>(entry.id)];
    w.left = row.combo(entry.leftCombo, entry.operands, L::kEdValueComboWidth);
    placeComparison(row, entry);
    w.number = row.box(QStringLiteral("Text1_%1").arg(entry.numberBox), L::kEdValueNumberWidth);
}

// Two hidden buttons that no condition uses; their states are stored all the same.
void ScreeningScreen::buildSpareButtons() {
    SentenceRow hidden(this, L::kSpareRowAt, rowFont());
    // Both spare buttons get the 大于 caption; they are never seen, but formula() and showFormula
    // still carry their state in f.spare.
    auto [first, second] = hidden.pair(kSpareOptions[0], kGreater, kSpareOptions[1], kGreater);
    m_spare = {first, second};
    // Hiding the shared container hides both spare buttons together.
    first->parentWidget()->hide();
}

// 在最近 [days] 天内寻找
void ScreeningScreen::buildWindowRow() {
    // The search-window sentence sits in the frame at kWindowFrame, so it is hidden with the other
    // frames in formula mode.
    SentenceRow row(m_frames[kWindowFrame], L::kSearchRowAt, rowFont());
    row.label(q(L::kSearchBeforeCaption), L::kSearchBeforeWidth);
    m_window = row.box(QStringLiteral("Text3"), L::kSearchDaysWidth);
    row.label(q(L::kSearchAfterCaption), L::kSearchAfterWidth);
}

void ScreeningScreen::buildButtons() {
    const QFont buttonFont = screenFont(kSongTi, L::kButtonPoints, true);
    auto place = [&](const L::ButtonEntry& b) {
        auto* button = makeButton(this, QString::fromLatin1(b.name), q(b.caption), L::boxOf(b), buttonFont);
        setButtonColour(button, kPeach);
        return button;
    };
    m_add = place(L::kAddButton);
    m_overwrite = place(L::kOverwriteButton);
    m_run = place(L::kRunButton);
    m_exit = place(L::kExitButton);
    // 信号公式：[formula names]: the stored formula whose days carry the signal flag.
    // Below the buttons, where no frame reaches.
    SentenceRow signal(this, L::kSignalRowAt, rowFont());
    signal.label(q(L::kSignalCaption), L::kSignalCaptionWidth);
    m_signal = new QComboBox(this);
    m_signal->setObjectName(QStringLiteral("Combo24"));
    m_signal->setFont(rowFont());
    m_signal->setGeometry(twips::rect(L::kSignal));
    auto* rule =
        new RuleLine(this, L::kRuleLeft, L::kHintRuleY, L::kRuleRight, L::kHintRuleY, L::kRulePixels, kDarkRed);
    // Lowered so that the rule is drawn beneath the controls it crosses.
    rule->lower();
    // Starts empty; showMode sets the hint for the mode that is shown.
    m_hint = makeLabel(this, QStringLiteral("Label2"), QString(), L::kHint, rowFont(), kDarkRed);
}

void ScreeningScreen::connectControls() {
    // Add, overwrite and run each go to the formula panel in formula mode and to this screen's
    // condition versions otherwise.
    connect(m_add, &QPushButton::clicked, this, [this] { formulaMode() ? m_panel->addFormula() : addFormula(); });
    connect(m_overwrite, &QPushButton::clicked, this,
            [this] { formulaMode() ? m_panel->overwriteFormula() : overwriteFormula(); });
    // The formula book changes in 公式选股 mode: the signal formula's list follows it.
    connect(m_panel, &FormulaPanel::bookChanged, this, [this] { refreshSignalChoices(); });
    // The signal formula replaced: its days are flagged again by its new text.
    connect(m_panel, &FormulaPanel::formulaReplaced, this, [this](const QString& name) {
        // The lookup key is the expression kind plus the name; item 0 (none) is excluded, and the
        // flags are worked out again only when the replaced formula is the current signal.
        const int item =
            m_signal->findData(QStringList{q(std::string(signalKindKey(SignalFormulaKind::Expression))), name});
        if (item > 0 && item == m_signal->currentIndex()) chooseSignal(item);
    });
    connect(m_run, &QPushButton::clicked, this, [this] { formulaMode() ? startFormulaRun() : startRun(); });
    connect(m_formulaMode, &QRadioButton::toggled, this, [this](bool on) { showMode(on); });
    // Leaving this screen always goes back to the query screen.
    connect(m_exit, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::Query); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteFormula(); });
    connect(m_panel, &FormulaPanel::backtestRequested, this, [this] { openBacktest(); });
    // QComboBox::activated fires only on a user choice, so load's setCurrentIndex(-1) does not
    // start selectFormula.
    connect(m_list, qOverload<int>(&QComboBox::activated), this, [this](int index) { selectFormula(index); });
    connect(m_signal, qOverload<int>(&QComboBox::activated), this, [this](int index) { chooseSignal(index); });
    // Only conditions that have a number box add one; each group's day count and the search window
    // follow, and all of them are watched for focus-out.
    for (const auto& w : m_conditions)
        if (w.number) m_numberBoxes.push_back(w.number);
    for (const auto& g : m_groups) m_numberBoxes.push_back(g.dayCount);
    m_numberBoxes.push_back(m_window);
    for (QLineEdit* box : m_numberBoxes) box->installEventFilter(this);
}

void ScreeningScreen::receive(const std::any& arguments) {
    // m_market stays empty until a ScreeningRequest arrives, and runAndShowHits runs nothing
    // without it.
    if (const auto* request = std::any_cast<ScreeningRequest>(&arguments)) m_market = request->market;
}

void ScreeningScreen::load() {
    // Visibility is synced to the current mode, and the conditions are reset to the defaults with
    // an empty name before the list is read.
    showMode(formulaMode());
    m_panel->load();
    showFormula(Formula::defaults());
    m_name->clear();
    auto book = openFormulaBook(context().appDir, FormulaFileOpen::CreateIfMissing);
    if (!book) {
        showRefusals(book.error());
        return;
    }
    std::int64_t number = 0;
    // Items are numbered from 1, which matches findFormula(x + 1) in deleteFormula and the
    // renumbering after a delete.
    for (const FormulaRecord& r : book->records) m_list->addItem(q(formulaListItem(++number, r)));
    m_list->setCurrentIndex(-1);
    fillSignalChoices(book->records);
    // Warnings from opening the book are shown after the lists are filled, so the screen is
    // complete behind the messages.
    showRefusals(book->warnings);
}

Formula ScreeningScreen::formula() const {
    Formula f;
    for (const ConditionControls& entry : conditionTable()) {
        const auto& w = m_conditions[static_cast<std::size_t>(entry.id)];
        Condition& c = f[entry.id];
        // Any state other than unchecked counts as on, which includes a partially checked box.
        c.on = w.check->checkState() != Qt::Unchecked;
        // With neither button of the pair checked, the comparison reads as None.
        c.compare = w.greater->isChecked() ? Compare::Greater : w.less->isChecked() ? Compare::Less : Compare::None;
        // Only the kinds that have operand combos or a number box set those fields; the rest keep
        // the defaults of Formula.
        if (w.left) c.left = s8(w.left->currentText());
        if (w.right) c.right = s8(w.right->currentText());
        if (w.number) c.number = numberIn(w.number);
    }
    for (const GroupControls& entry : groupTable()) {
        const auto& w = m_groups[static_cast<std::size_t>(entry.id)];
        f[entry.id].dayCount = numberIn(w.dayCount);
        f[entry.id].mode = w.total->isChecked()         ? CountMode::Total
                           : w.consecutive->isChecked() ? CountMode::Consecutive
                                                        : CountMode::None;
    }
    f.spare = m_spare[0]->isChecked()   ? SparePick::First
              : m_spare[1]->isChecked() ? SparePick::Second
                                        : SparePick::None;
    f.searchWindow = numberIn(m_window);
    return f;
}

namespace {
// Sets both buttons of a pair; a pair may end with neither selected (a record written
// elsewhere), so the group's exclusiveness is lifted while setting it.
void setPair(QRadioButton* a, bool aOn, QRadioButton* b, bool bOn) {
    // A checked auto-exclusive button cannot be unchecked with setChecked(false); lifting
    // exclusivity lets a None value clear both buttons, and restoring it brings back the
    // one-of-two clicks.
    a->setAutoExclusive(false);
    b->setAutoExclusive(false);
    a->setChecked(aOn);
    b->setChecked(bOn);
    a->setAutoExclusive(true);
    b->setAutoExclusive(true);
}

// Stored texts keep their padding blanks: show each from its start, not scrolled to its end.
void setOperand(QComboBox* box, const std::string& text) {
    // Some condition kinds have no left or right combo, and this skips them.
    if (!box) return;
    box->setEditText(q(text));
    if (QLineEdit* edit = box->lineEdit()) edit->setCursorPosition(0);
}
}  // namespace

void ScreeningScreen::showFormula(const Formula& f) {
    for (const ConditionControls& entry : conditionTable()) {
        const auto& w = m_conditions[static_cast<std::size_t>(entry.id)];
        const Condition& c = f[entry.id];
        // Numbers are shown in shortestText form.
        if (w.number) w.number->setText(q(shortestText(c.number)));
        setPair(w.greater, c.compare == Compare::Greater, w.less, c.compare == Compare::Less);
        w.check->setChecked(c.on);
        setOperand(w.left, c.left);
        setOperand(w.right, c.right);
    }
    for (const GroupControls& entry : groupTable()) {
        const auto& w = m_groups[static_cast<std::size_t>(entry.id)];
        w.dayCount->setText(q(shortestText(f[entry.id].dayCount)));
        setPair(w.total, f[entry.id].mode == CountMode::Total, w.consecutive,
                f[entry.id].mode == CountMode::Consecutive);
    }
    setPair(m_spare[0], f.spare == SparePick::First, m_spare[1], f.spare == SparePick::Second);
    m_window->setText(q(shortestText(f.searchWindow)));
}

void ScreeningScreen::selectFormula(int index) {
    // -1 means that nothing is selected, and it is ignored.
    if (index < 0) return;
    // The book is read again from disk, so the index refers to the records as they are in the file
    // now.
    auto book = openFormulaBook(context().appDir, FormulaFileOpen::CreateIfMissing);
    if (!book) {
        showRefusals(book.error());
        return;
    }
    if (static_cast<std::size_t>(index) >= book->records.size()) return;
    // The full record is kept in m_working; add and overwrite pass it on along with the values on
    // screen.
    m_working = book->records[static_cast<std::size_t>(index)];
    showFormula(formulaFromRecord(m_working));
    m_name->setText(q(m_working.nameStored()));
    m_name->setCursorPosition(0);
    m_list->setFocus();
}

namespace {
const QString kNoSignal = QStringLiteral("（无）");
const QString kExpressionMark = QStringLiteral("（公式）");
}  // namespace

// "（无）", the fixed-condition formulas by name, then the formulas of the formula book marked
// "（公式）" (a name may be in both); each item knows its name and kind, the current choice is
// selected.
void ScreeningScreen::fillSignalChoices(const std::vector<FormulaRecord>& records) {
    // Rebuilt from scratch each time; item 0 has no data, and chooseSignal treats index 0 or below
    // as clearing the signal.
    m_signal->clear();
    m_signal->addItem(kNoSignal);
    auto add = [this](const std::string& name, SignalFormulaKind kind) {
        const QString shown = kind == SignalFormulaKind::Expression ? q(name) + kExpressionMark : q(name);
        // Each item's data is the pair of kind key and name; findData matches the whole pair, so a
        // name used by both kinds still finds the right item.
        m_signal->addItem(shown, QStringList{q(std::string(signalKindKey(kind))), q(name)});
    };
    for (const FormulaRecord& r : records) add(r.nameText(), SignalFormulaKind::Conditions);
    // When the formula texts cannot be listed, only the fixed-condition formulas are offered.
    if (auto texts = listFormulaTexts(context().appDir))
        for (const FormulaText& t : *texts) add(t.name, SignalFormulaKind::Expression);
    selectCurrentSignal();
}

// After the formula file changed: the list of the signal formula follows it.
void ScreeningScreen::refreshSignalChoices() {
    auto book = openFormulaBook(context().appDir, FormulaFileOpen::ReadOnly);
    // A failed read leaves only 无 plus the expression formulas in the list.
    fillSignalChoices(book ? book->records : std::vector<FormulaRecord>{});
}

void ScreeningScreen::selectCurrentSignal() {
    // The outer check is whether the read worked and the inner one whether a signal is set; with
    // no match, findData gives -1, and max turns it into item 0 (none).
    auto chosen = chosenSignalFormula(context().appDir);
    int at = 0;
    if (chosen && *chosen)
        at = m_signal->findData(QStringList{q(std::string(signalKindKey((*chosen)->kind))), q((*chosen)->name)});
    m_signal->setCurrentIndex(std::max(at, 0));
}

// The item of a fixed-condition formula of that name.
int ScreeningScreen::signalItemOf(const std::string& name) const {
    return m_signal->findData(QStringList{q(std::string(signalKindKey(SignalFormulaKind::Conditions))), q(name)});
}

// Chooses the signal formula and works the signal flags out again over every stock.
void ScreeningScreen::chooseSignal(int index) {
    // Index 0 or -1, or data without exactly two entries, gives an empty name, which clears the
    // signal.
    const QStringList item = index <= 0 ? QStringList{} : m_signal->itemData(index).toStringList();
    const std::string name = item.size() == 2 ? s8(item[1]) : std::string();
    const SignalFormulaKind kind = item.size() == 2 ? signalKindFromKey(s8(item[0])) : SignalFormulaKind::Conditions;
    // The wait cursor covers the recomputation over every stock; processEvents keeps the window
    // painted while it runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto choice = chooseSignalFormula(
        context().appDir, name, [] { QApplication::processEvents(); }, kind);
    QApplication::restoreOverrideCursor();
    if (!choice) {
        showRefusals(choice.error());
        // On failure the combo goes back to the recorded choice, so it does not show a choice that
        // was never applied.
        selectCurrentSignal();
        return;
    }
    // Clearing reports how many stocks had their flags removed; a new choice reports stocks and
    // flagged days.
    const QString text = name.empty()
                             ? QStringLiteral("已取消信号公式，%1个股票的信号标记已清除。").arg(choice->rewritten)
                             : QStringLiteral("信号公式已设为“%1”：%2个股票中共有%3天有信号。")
                                   .arg(q(choice->name))
                                   .arg(choice->stocks)
                                   .arg(choice->flaggedDays);
    dialogs().inform(this, text, QStringLiteral("信号公式"));
}

void ScreeningScreen::tell(const FormulaNotice& message) { dialogs().inform(this, q(message.text), q(message.title)); }

bool ScreeningScreen::ask(const FormulaNotice& question) {
    return dialogs().confirm(this, q(question.text), q(question.title));
}

// Shows each refusal in turn; a refused name gets the suggested name and the focus.
void ScreeningScreen::showRefusals(const std::vector<Error>& refusals) {
    for (const Error& r : refusals) {
        // Every refusal is shown, one dialog after another; a NoName refusal also fills in the
        // suggested name, and name refusals move the focus to the name box.
        tell({r.message(), formulaTitle(r)});
        const auto kind = formulaMessageOf(r);
        if (kind == FormulaMessage::NoName) m_name->setText(q(suggestedNameOf(r)));
        if (kind == FormulaMessage::NoName || kind == FormulaMessage::DuplicateName) m_name->setFocus();
    }
}

// A save that would be refused says why before it asks for confirmation.
bool ScreeningScreen::refusedBeforeAsking(const Status& check) {
    // A Status that is OK means that nothing was refused, and the caller goes on to ask.
    if (check) return false;
    showRefusals(check.error());
    return true;
}

void ScreeningScreen::addFormula() {
    // Order: every number must read, then the check must pass, then the user confirms, and only
    // then is the book written.
    if (!numbersReadable()) return;
    if (refusedBeforeAsking(checkAddFormula(context().appDir, formula(), s8(m_name->text())))) return;
    if (!ask(formulaMessage(FormulaMessage::ConfirmAdd))) return;
    // The list's current text and m_working go along with the name and values on screen.
    auto saved = hf::addFormula(context().appDir, formula(), s8(m_name->text()), s8(m_list->currentText()), m_working);
    if (!saved) {
        showRefusals(saved.error());
        return;
    }
    // The new formula becomes the selected one, so the next 编辑保存 changes it and no other.
    m_list->addItem(q(saved->listItem));
    m_list->setCurrentIndex(m_list->count() - 1);
    // The new name has to show up in the signal formula list as well.
    refreshSignalChoices();
    m_name->setText(q(saved->record.nameStored()));
    m_name->setCursorPosition(0);
}

void ScreeningScreen::overwriteFormula() {
    if (!numbersReadable()) return;
    const int x = m_list->currentIndex();
    if (refusedBeforeAsking(checkOverwriteFormula(context().appDir, x, formula(), s8(m_name->text())))) return;
    if (!ask(formulaMessage(FormulaMessage::ConfirmOverwrite))) return;
    const bool wasSignal = x >= 0 && m_signal->currentIndex() == x + 1;  // item 0 is "（无）"
    auto saved =
        hf::overwriteFormula(context().appDir, x, formula(), s8(m_name->text()), s8(m_list->currentText()), m_working);
    if (!saved) {
        showRefusals(saved.error());
        return;
    }
    // The signal formula changed: its days are flagged again (under its new name, if renamed).
    if (wasSignal) {
        refreshSignalChoices();
        // The list is refreshed first so that the item under the new name exists when it is looked
        // up.
        chooseSignal(signalItemOf(saved->record.nameText()));
    }
    // The item reads as it will after the screen is opened again (a new name included).
    m_list->setItemText(x, q(saved->listItem));
    refreshSignalChoices();
    m_name->setText(q(saved->record.nameStored()));
    m_name->setCursorPosition(0);
}

void ScreeningScreen::deleteFormula() {
    const int x = m_list->currentIndex();
    // -1 means no formula is selected in the list.
    if (x < 0) {
        tell(formulaMessage(FormulaMessage::NoneSelectedToDelete));
        return;
    }
    auto book = openFormulaBook(context().appDir, FormulaFileOpen::CreateIfMissing);
    if (!book) {
        showRefusals(book.error());
        return;
    }
    // findFormula takes the 1-based number shown in the list, so index 0 is formula 1.
    auto chosen = findFormula(*book, static_cast<std::int64_t>(x) + 1);
    if (!chosen) {
        showRefusals(chosen.error());
        return;
    }
    if (!ask(formulaMessage(FormulaMessage::ConfirmDelete, {chosen->nameText()}))) return;
    auto deleted = hf::deleteFormula(context().appDir, x);
    if (!deleted) {
        showRefusals(deleted.error());
        return;
    }
    // The formulas after it move up: their numbers change with them.
    m_list->removeItem(x);
    // The number before " -- " is rewritten; for example, after deleting the second of three, "3
    // -- c" at index 1 becomes "2 -- c".
    for (int i = x; i < m_list->count(); ++i) {
        const QString item = m_list->itemText(i);
        m_list->setItemText(i, QString::number(i + 1) + item.mid(item.indexOf(QStringLiteral(" -- "))));
    }
    // Nothing is selected after a delete, so a later overwrite must first pick a formula.
    m_list->setCurrentIndex(-1);
    refreshSignalChoices();
}

// Leaving a number box: text that does not read as a number (an empty box, "-", "1e") is
// refused and replaced by 0. While typing, any partial text is allowed.
bool ScreeningScreen::numberLeft(QLineEdit* box) {
    // Only blanks around the number are allowed (not a full-width space or other white space).
    if (isNumber(trimBlanks(s8(box->text())))) return true;
    // The message comes first, then the box is reset to 0 and the focus returned to it.
    tell(formulaMessage(FormulaMessage::NotANumber));
    box->setText(QStringLiteral("0"));
    box->setFocus();
    return false;
}

// Before a save or a run: every number box must hold a number.
bool ScreeningScreen::numbersReadable() {
    // m_checking keeps the focus changes caused by message boxes from triggering the event filter;
    // all_of stops at the first bad box, so at most one message is shown.
    m_checking = true;
    const bool readable = std::ranges::all_of(m_numberBoxes, [this](QLineEdit* box) { return numberLeft(box); });
    m_checking = false;
    return readable;
}

// Leaving a day-count box: the count must be a whole number of days from 1 to 255, and the
// search window at least as long.
void ScreeningScreen::dayCountLeft(QLineEdit* box) {
    // Clamped in turn: 0.5 becomes 1, 300 becomes 255, and 7.5 becomes 7 with a message; a count
    // within range stays as it is.
    const double x = numberIn(box);
    if (x < 1) {
        box->setText(QStringLiteral("1"));
        tell(formulaMessage(FormulaMessage::DayCountBelowOne));
    } else if (x > 255) {
        box->setText(QStringLiteral("255"));
        tell(formulaMessage(FormulaMessage::DayCountAbove255));
    } else if (x != wholePart(x)) {
        const std::string whole = shortestText(wholePart(x));
        box->setText(q(whole));
        tell(formulaMessage(FormulaMessage::DayCountFraction, {whole}));
    }
    // The count is read again after any rewrite; with a window of 5 and a count of 7, the window
    // is raised to 7.
    const double d = wholePart(numberIn(box));
    if (wholePart(numberIn(m_window)) < d) {
        tell(formulaMessage(FormulaMessage::WindowBelowDayCount));
        m_window->setText(q(shortestText(d)));
        m_window->setFocus();
    }
}

bool ScreeningScreen::eventFilter(QObject* watched, QEvent* event) {
    // Only focus-out events are handled, and only when no check is already running.
    if (event->type() != QEvent::FocusOut || m_checking) return Screen::eventFilter(watched, event);
    // Leaving the box for another control; a message box or another window taking the focus
    // is not leaving it.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return Screen::eventFilter(watched, event);
    // Messages inside the check take the focus and would send more focus-out events; m_checking
    // makes the filter ignore them.
    m_checking = true;
    for (QLineEdit* box : m_numberBoxes) {
        if (watched != box) continue;
        // A day-count box is recognised as one that belongs to a group; only those get the range
        // check.
        const bool isDayCount = std::ranges::any_of(m_groups, [&](const GroupWidgets& g) { return g.dayCount == box; });
        // The range check runs only when the text already reads as a number.
        if (numberLeft(box) && isDayCount) dayCountLeft(box);
    }
    m_checking = false;
    // The event is passed on, so the focus change itself still happens.
    return Screen::eventFilter(watched, event);
}

bool ScreeningScreen::formulaMode() const { return m_formulaMode->isChecked(); }

// The conditions and their formula row, or the formula panel in their place.
void ScreeningScreen::showMode(bool formula) {
    // Exactly one of the two views is visible: the conditions with their formula row, or the
    // panel.
    for (QWidget* w : m_conditionMode) w->setVisible(!formula);
    m_panel->setVisible(formula);
    if (formula) m_panel->focusEditor();
    m_hint->setText(
        formula ? QStringLiteral("写好公式，\"开始选股\"在所选市场中查找最近几天内公式条件成立的股票。")
                : QStringLiteral("勾选条件并设好数值，\"开始选股\"在所选市场中查找最近几天内满足全部条件的股票。"));
}

// The numbers must read before planRun; a plan may raise the search window, and the raised value
// is written back so the screen shows what is run.
void ScreeningScreen::startRun() {
    if (!numbersReadable()) return;
    auto plan = planRun(formula());
    if (!plan) {
        showRefusals(plan.error());
        return;
    }
    if (plan->window.raised) m_window->setText(QString::number(plan->window.raisedTo));
    // The lambda captures plan by reference; runAndShowHits calls it before returning.
    runAndShowHits([&](Market market) {
        return runScreening(context().appDir, market, plan->settings, plan->window.n,
                            [] { QApplication::processEvents(); });
    });
}

void ScreeningScreen::startFormulaRun() {
    auto compiled = m_panel->compiled();
    // Compile errors and a window outside 1..kMaxExpressionWindow are reported through the panel,
    // and the run does not start.
    if (!compiled) return m_panel->tell(compiled.error().message());
    const long long window = m_panel->window();
    if (window < 1 || window > kMaxExpressionWindow)
        return m_panel->tell("查找天数必须在1到" + std::to_string(kMaxExpressionWindow) + "之间");
    runAndShowHits([&](Market market) {
        return runExpressionScreening(context().appDir, market, *compiled, window,
                                      [] { QApplication::processEvents(); });
    });
}

// The backtest screen runs the editor's formula with the table's parameters; one that does not
// compile is told here.
void ScreeningScreen::openBacktest() {
    if (auto compiled = m_panel->compiled(); !compiled) return m_panel->tell(compiled.error().message());
    // This screen is hidden and the backtest opens with the editor's text and parameter table.
    navigator().hide(this);
    navigator().open(BacktestScreenRequest{m_panel->text(), m_panel->parameters().value()});
}

void ScreeningScreen::runAndShowHits(const std::function<Result<ScreeningOutcome>(Market)>& run) {
    // The screen is hidden and the notice opened first; processEvents paints the notice before the
    // long run starts.
    navigator().hide(this);
    Screen* notice = navigator().open(ScreenId::SearchNotice);
    QApplication::processEvents();

    // Without a market the outcome stays empty, which leads to the no-hit message below.
    Result<ScreeningOutcome> outcome = ScreeningOutcome{};
    if (m_market) outcome = run(*m_market);
    // The notice closes before any message, so a message never sits behind it.
    if (notice) navigator().close(notice);
    if (!outcome) {
        tell(formulaMessage(FormulaMessage::RunFailed, {outcome.error().message()}));
        // This screen was hidden for the run, so it is opened again to keep a screen on view after
        // a failure.
        navigator().open(ScreenId::Screening);
        return;
    }
    if (outcome->listed.empty()) {
        tell(formulaMessage(FormulaMessage::NoHit));
        navigator().open(ScreenId::Screening);
        return;
    }
    // The chart shows the list; should it not open, the screening screen comes back rather than
    // leaving no screen at all.
    if (!navigator().open(ChartRequest{.side = ChartSide::Screening})) navigator().open(ScreenId::Screening);
}

}  // namespace hf
