/*
 * Builds and runs the screening screen, a Qt form placed in twips. SentenceRow lays out the
 * controls, and build() stores each one in a fixed array slot taken from the number in its object
 * name, so inputs() and showInputs() can copy a FormulaInputs to and from the form. The formula
 * file is read again on load, on every list selection, and on every add and overwrite. Records are
 * written back through writeFormula at 1-based positions, and m_working is the record each write
 * fills. Number boxes are checked as the user types, and day-count boxes are checked again when
 * focus leaves them. startRun plans the run, hides the form behind a notice, screens the market
 * while pumping events, then opens the chart, or brings this form back if the run fails or lists
 * nothing.
 */
#include "query/screening_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "base/gbk.h"
#include "base/numbers.h"
#include "query/screening_run.h"
#include "shell/dialogs.h"
#include "shell/fonts.h"
#include "shell/palette.h"
#include "shell/twips.h"
#include "shell/widgets.h"
#include "store/store.h"

namespace hf {
namespace {

using namespace palette;

// Heights and widths here are in twips, like every geometry passed to twips::rect below.
constexpr double kRowHeight = 315;  // one control line
constexpr double kPairWidth = 1560;  // two option buttons side by side

// Both helpers convert through UTF-8, which is how std::string text reaches the core.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s8(const QString& s) { return s.toStdString(); }

// Rounds down, not toward zero: 2.9 gives 2 and -0.5 gives -1, so any negative or
// fractional-below-one day count ends up at or below 0.
double wholePart(double x) { return std::floor(x); }

}  // namespace

// Places the controls of one sentence left to right inside a parent (a frame or the screen).
class SentenceRow {
public:
    // m_x is the running left edge. Each control advances it by its width plus a gap: 60 after a
    // check box or combo, 40 after a line edit, none after a label or a pair.
    SentenceRow(QWidget* parent, double x, double y, const QFont& font) : m_parent(parent), m_x(x), m_y(y), m_font(font) {}

    QLabel* label(const QString& text, double w) {
        // The label is inset 15 twips at the top and the bottom, so a 315-high row gives a
        // 285-high label that is centred against the taller controls.
        auto* l = makeLabel(m_parent, QString(), text, m_x, m_y + 15, w, kRowHeight - 30, m_font, kBlack);
        l->setAlignment(Qt::AlignCenter);
        m_x += w;
        return l;
    }
    // Named Check<k>; build() keeps it at m_checks[k], and inputs() reads slots 1 to 14.
    QCheckBox* check(int k, const QString& caption, double w) {
        auto* c = new QCheckBox(caption, m_parent);
        c->setObjectName(QStringLiteral("Check%1").arg(k));
        c->setFont(m_font);
        c->setGeometry(twips::rect(m_x, m_y, w, kRowHeight));
        m_x += w + 60;
        return c;
    }
    // Two option buttons in a container of their own, so they form one group.
    std::pair<QRadioButton*, QRadioButton*> pair(int first, const QString& firstCaption, int second,
                                                 const QString& secondCaption) {
        // Qt groups auto-exclusive radio buttons by their parent widget. A container per pair
        // therefore keeps each pair exclusive on its own, even when several pairs share one frame.
        auto* box = new QWidget(m_parent);
        box->setObjectName(QStringLiteral("Pair%1_%2").arg(first).arg(second));
        box->setGeometry(twips::rect(m_x, m_y, kPairWidth, kRowHeight));
        auto make = [&](int index, const QString& caption, double x) {
            auto* r = new QRadioButton(caption, box);
            // The prefix "Option1_" is eight characters. keepPair in build() reads the number
            // after it with mid(8), so "Option1_17" lands in m_options[17]; the name pattern and
            // that offset must change together.
            r->setObjectName(QStringLiteral("Option1_%1").arg(index));
            r->setFont(m_font);
            r->setGeometry(twips::rect(x, 0, kPairWidth / 2, kRowHeight));
            return r;
        };
        // The first button sits at 0 and the second at 780, each half of the 1560-wide container.
        auto result = std::make_pair(make(first, firstCaption, 0), make(second, secondCaption, kPairWidth / 2));
        m_x += kPairWidth;
        return result;
    }
    QLineEdit* box(const QString& name, double w) {
        auto* e = new QLineEdit(m_parent);
        e->setObjectName(name);
        e->setFont(m_font);
        e->setGeometry(twips::rect(m_x, m_y, w, kRowHeight));
        m_x += w + 40;
        return e;
    }
    QComboBox* combo(int k, double w) {
        auto* c = new QComboBox(m_parent);
        c->setObjectName(QStringLiteral("Combo%1").arg(k));
        // The combo is editable, so any operand text may be typed, but NoInsert keeps typed text
        // out of the item list. An index of -1 and empty edit text start the combo with nothing
        // chosen.
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setFont(m_font);
        for (const char* item : operandItems(k)) c->addItem(QString::fromUtf8(item));
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        c->setGeometry(twips::rect(m_x, m_y, w, kRowHeight));
        m_x += w + 60;
        return c;
    }

private:
    QWidget* m_parent;
    double m_x;
    double m_y;
    QFont m_font;
};

ScreeningScreen::ScreeningScreen(AppContext& context)
    : Screen(context, ScreenId::Screening, QStringLiteral("条件选股"), 12000, 7200, kMenuGrey) {
    setObjectName(QStringLiteral("frmtjxg"));
    build();
}

void ScreeningScreen::build() {
    const QFont font = screenFont(kSongTi, 9);
    const QFont frameFont = screenFont(kSongTi, 9, true);
    auto* heading = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("自设条件选股"), 0, 90, 12000, 540,
                              screenFont(kKaiTi, 20, true), kDarkRed);
    heading->setAlignment(Qt::AlignCenter);
    new RuleLine(this, 120, 680, 11880, 680, 2, kDarkRed);

    auto frame = [&](const QString& name, const QString& caption, double x, double y, double w, double h) {
        auto* f = new QGroupBox(caption, this);
        f->setObjectName(name);
        f->setFont(frameFont);
        f->setGeometry(twips::rect(x, y, w, h));
        return f;
    };
    auto keepPair = [&](std::pair<QRadioButton*, QRadioButton*> p) {
        // Every pair passed here uses the slots 2j and 2j+1, in either order (for example 3 and 2
        // make up slots 2 and 3). Across build() the 21 pairs fill slots 0 to 41 once each, which
        // is what showInputs relies on when it walks the slots two at a time.
        m_options[static_cast<std::size_t>(p.first->objectName().mid(8).toInt())] = p.first;
        m_options[static_cast<std::size_t>(p.second->objectName().mid(8).toInt())] = p.second;
    };
    auto keepBox = [&](QLineEdit* e, int i) { m_numbers[static_cast<std::size_t>(i)] = e; };
    auto keepCombo = [&](QComboBox* c, int k) { m_combos[static_cast<std::size_t>(k)] = c; };
    const QString greater = QStringLiteral("大于"), less = QStringLiteral("小于");
    const QString total = QStringLiteral("共有"), consecutive = QStringLiteral("连续");
    const QString days = QStringLiteral("天");

    // Formula list and name.
    {
        SentenceRow row(this, 240, 780, font);
        row.label(QStringLiteral("选择公式："), 1000);
        auto* list = new QComboBox(this);
        // The formula list is placed by absolute geometry rather than by a SentenceRow. It sits in
        // slot 15 among the operand combos; showInputs skips that slot so that loading a formula
        // never overwrites the list's text.
        list->setObjectName(QStringLiteral("Combo15"));
        list->setFont(font);
        list->setGeometry(twips::rect(1260, 780, 3600, kRowHeight));
        m_combos[15] = list;
        SentenceRow name(this, 5160, 780, font);
        name.label(QStringLiteral("公式名称"), 900);
        m_name = name.box(QStringLiteral("Text2"), 3000);
    }

    // 反转数 / 量比: [连续|共有] [days] 天 [大于|小于] [number], each in a frame without caption.
    auto singleGroup = [&](const QString& name, double y, int check, const QString& caption, int consecutiveOption,
                           int totalOption, int dayBox, int greaterOption, int lessOption, int numberBox) {
        // Both single-condition frames share x 240 and a 5760 by 600 size; only y differs.
        auto* f = frame(name, QString(), 240, y, 5760, 600);
        SentenceRow row(f, 120, 180, font);
        m_checks[static_cast<std::size_t>(check)] = row.check(check, caption, 900);
        keepPair(row.pair(consecutiveOption, consecutive, totalOption, total));
        keepBox(row.box(QStringLiteral("Text1_%1").arg(dayBox), 480), dayBox);
        row.label(days, 360);
        keepPair(row.pair(greaterOption, greater, lessOption, less));
        keepBox(row.box(QStringLiteral("Text1_%1").arg(numberBox), 560), numberBox);
    };
    // Arguments in order: check 1, consecutive option 3, total option 2, day box 1, greater option
    // 0, less option 1, number box 0.
    singleGroup(QStringLiteral("Frame1"), 1260, 1, QStringLiteral("反转数"), 3, 2, 1, 0, 1, 0);
    singleGroup(QStringLiteral("Frame2"), 1920, 2, QStringLiteral("量比"), 4, 5, 2, 6, 7, 3);
    // A group of four comparisons under one count: [连续|共有] [days] 天, then 条件k: [a] [大于|小于] [b].
    struct Comparison {
        int check, left, greaterOption, lessOption, right;
    };
    auto comparisonGroup = [&](const QString& name, const QString& caption, double x, double y, int consecutiveOption,
                               int totalOption, int dayBox, const std::array<Comparison, 4>& rows) {
        // x below 1000 marks the left column, whose frames are 5760 wide; right-column frames are
        // 5640 wide.
        auto* f = frame(name, caption, x, y, x < 1000 ? 5760 : 5640, 2040);
        SentenceRow head(f, 960, 300, font);
        keepPair(head.pair(consecutiveOption, consecutive, totalOption, total));
        keepBox(head.box(QStringLiteral("Text1_%1").arg(dayBox), 480), dayBox);
        head.label(QStringLiteral("天内，各自满足："), 1700);
        // The four comparison rows start 690 twips down the frame and step 330 apart, and they are
        // captioned 条件1 to 条件4 in order.
        double rowY = 690;
        int n = 1;
        for (const Comparison& c : rows) {
            SentenceRow row(f, 120, rowY, font);
            m_checks[static_cast<std::size_t>(c.check)] = row.check(c.check, QStringLiteral("条件%1").arg(n++), 780);
            keepCombo(row.combo(c.left, 1200), c.left);
            keepPair(row.pair(c.greaterOption, greater, c.lessOption, less));
            keepCombo(row.combo(c.right, 1200), c.right);
            rowY += 330;
        }
    };
    comparisonGroup(QStringLiteral("Frame3"), QStringLiteral("焦点价位条件"), 240, 2580, 17, 16, 4,
                    {{{3, 1, 8, 9, 2}, {9, 3, 11, 10, 4}, {10, 5, 13, 12, 18}, {11, 19, 15, 14, 20}}});
    comparisonGroup(QStringLiteral("Frame4"), QStringLiteral("ED值条件"), 6120, 1260, 37, 36, 9,
                    {{{4, 6, 27, 26, 7}, {12, 8, 31, 30, 9}, {13, 10, 33, 32, 21}, {14, 22, 35, 34, 23}}});

    // 价位比值: [连续|共有] [days] 天 [a] 比 [b] [大于|小于] [percentage] %
    auto ratioGroup = [&](const QString& name, const QString& caption, double y, int check, int consecutiveOption,
                          int totalOption, int dayBox, int left, int right, int greaterOption, int lessOption,
                          int percentBox) {
        auto* f = frame(name, caption, 6120, y, 5640, 1020);
        SentenceRow head(f, 120, 300, font);
        m_checks[static_cast<std::size_t>(check)] = head.check(check, QStringLiteral("条件"), 780);
        keepPair(head.pair(consecutiveOption, consecutive, totalOption, total));
        keepBox(head.box(QStringLiteral("Text1_%1").arg(dayBox), 480), dayBox);
        head.label(days, 240);
        SentenceRow row(f, 120, 660, font);
        keepCombo(row.combo(left, 1080), left);
        row.label(QStringLiteral("比"), 240);
        keepCombo(row.combo(right, 1080), right);
        keepPair(row.pair(greaterOption, greater, lessOption, less));
        keepBox(row.box(QStringLiteral("Text1_%1").arg(percentBox), 560), percentBox);
        row.label(QStringLiteral("%"), 200);
    };
    // Arguments in order: check 8, consecutive 22, total 23, day box 8, left combo 16, right combo
    // 17, greater 24, less 25, percent box 7.
    ratioGroup(QStringLiteral("Frame5"), QStringLiteral("价位比值1"), 3360, 8, 22, 23, 8, 16, 17, 24, 25, 7);
    ratioGroup(QStringLiteral("Frame6"), QStringLiteral("价位比值2"), 4440, 6, 20, 21, 6, 13, 14, 19, 18, 5);

    // ED值1 / ED值2: [ED] [大于|小于] [number]
    {
        auto* f = frame(QStringLiteral("Frame7"), QString(), 6120, 5520, 5640, 900);
        SentenceRow one(f, 120, 150, font);
        m_checks[5] = one.check(5, QStringLiteral("ED值1"), 860);
        keepCombo(one.combo(11, 1080), 11);
        keepPair(one.pair(38, greater, 39, less));
        keepBox(one.box(QStringLiteral("Text1_10"), 640), 10);
        SentenceRow two(f, 120, 510, font);
        m_checks[7] = two.check(7, QStringLiteral("ED值2"), 860);
        keepCombo(two.combo(12, 1080), 12);
        keepPair(two.pair(40, greater, 41, less));
        keepBox(two.box(QStringLiteral("Text1_11"), 640), 11);
    }
    // Two hidden buttons that no condition uses; their states are stored all the same.
    {
        // The pair sits at y 7000. Hiding its container hides both buttons, while slots 28 and 29
        // stay filled for inputs() and showInputs().
        SentenceRow hidden(this, 240, 7000, font);
        auto p = hidden.pair(28, greater, 29, greater);
        keepPair(p);
        p.first->parentWidget()->hide();
    }

    // 在最近 [days] 天内寻找
    {
        auto* f = frame(QStringLiteral("Frame8"), QString(), 240, 4740, 5760, 600);
        SentenceRow row(f, 960, 180, font);
        row.label(QStringLiteral("在最近"), 720);
        // Text3 holds the search window in days; dayCountLeft compares each day count against it.
        m_window = row.box(QStringLiteral("Text3"), 600);
        row.label(QStringLiteral("天内寻找"), 960);
    }

    const QFont buttonFont = screenFont(kSongTi, 12, true);
    struct ButtonSpec {
        const char* name;
        const char* caption;
        double x;
    };
    const ButtonSpec buttons[] = {{"Command1", "新增保存", 240}, {"Command2", "编辑保存", 1680},
                                  {"Command5", "开始选股", 3120}, {"Command6", "退出", 4560}};
    for (const auto& b : buttons) {
        // The names must match the findChild lookups below, which connect each button by name.
        auto* button = makeButton(this, QString::fromLatin1(b.name), QString::fromUtf8(b.caption), b.x, 5580, 1300,
                                  480, buttonFont);
        setButtonColour(button, kPeach);
    }
    auto* rule = new RuleLine(this, 120, 6540, 11880, 6540, 2, kDarkRed);
    // Sent behind the other children so the rule never covers a control it crosses.
    rule->lower();
    makeLabel(this, QStringLiteral("Label2"),
              QStringLiteral("勾选条件并设好数值，\"开始选股\"在所选市场中查找最近几天内满足全部条件的股票。"), 240,
              6660, 11520, 300, font, kDarkRed);

    connect(findChild<QPushButton*>(QStringLiteral("Command1")), &QPushButton::clicked, this, [this] { addFormula(); });
    connect(findChild<QPushButton*>(QStringLiteral("Command2")), &QPushButton::clicked, this,
            [this] { overwriteFormula(); });
    connect(findChild<QPushButton*>(QStringLiteral("Command5")), &QPushButton::clicked, this, [this] { startRun(); });
    connect(findChild<QPushButton*>(QStringLiteral("Command6")), &QPushButton::clicked, this,
            [this] { navigator().replace(this, ScreenId::Query); });
    // activated fires only on a user's choice. The setCurrentIndex calls in load() and
    // addFormula() therefore never load a formula.
    connect(m_combos[15], qOverload<int>(&QComboBox::activated), this, [this](int index) { selectFormula(index); });
    // Every one of the 12 number boxes is checked on each change of its text. Only the day-count
    // boxes also get the focus-out check through eventFilter.
    for (int i = 0; i < 12; ++i) {
        connect(m_numbers[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this, [this, i] { numberChanged(i); });
        if (isDayCountBox(i)) m_numbers[static_cast<std::size_t>(i)]->installEventFilter(this);
    }
}

std::filesystem::path ScreeningScreen::formulaPath() { return Store(context().appDir).appFilePath(kFormulaFileName); }

void ScreeningScreen::load() {
    // The form is reset first, so a file that cannot be read still leaves default conditions and a
    // window of 1 day.
    showInputs(FormulaInputs::defaults());
    m_name->clear();
    m_window->setText(QStringLiteral("1"));
    auto contents = loadFormulaFile(formulaPath());
    if (!contents) {
        dialogs().inform(this, q(contents.error().message), QStringLiteral("公式文件有误"));
        return;
    }
    for (const FormulaRecord& r : contents->records) m_combos[15]->addItem(q(formulaListItem(r)));
    m_combos[15]->setCurrentIndex(-1);
    // The records that could be read are already listed above; this message only reports the
    // broken tail or the excess records.
    if (contents->partialTail || contents->tooMany) {
        QString problem = QStringLiteral("公式文件 %1 有误：").arg(q(formulaPath().string()));
        if (contents->partialTail) problem += QStringLiteral("文件长度不是743的整数倍，末尾不完整的记录未读入；");
        if (contents->tooMany)
            problem += QStringLiteral("文件中有%1个公式，只读入前255个，不能再增加公式。").arg(contents->wholeRecords);
        dialogs().inform(this, problem, QStringLiteral("公式文件有误"));
    }
}

FormulaInputs ScreeningScreen::inputs() const {
    FormulaInputs in;
    // A partially checked box counts as switched on, because only Unchecked is false.
    for (std::size_t k = 1; k <= 14; ++k) in.checks[k] = m_checks[k]->checkState() != Qt::Unchecked;
    for (std::size_t i = 0; i < 42; ++i) in.options[i] = m_options[i]->isChecked();
    // leadingNumber parses the text as stored; trailing non-numeric text does not reach the core.
    for (std::size_t i = 0; i < 12; ++i) in.numbers[i] = leadingNumber(s8(m_numbers[i]->text()));
    for (std::size_t k = 1; k <= 23; ++k) in.operands[k] = s8(m_combos[k]->currentText());
    return in;
}

void ScreeningScreen::showInputs(const FormulaInputs& in) {
    // shortestText writes each number back in its shortest form, so a stored 5.0 shows as it would
    // be typed.
    for (std::size_t i = 0; i < 12; ++i) m_numbers[i]->setText(q(shortestText(in.numbers[i])));
    // A pair may end with neither button selected (a record written elsewhere): lift the
    // group's exclusiveness while setting it.
    for (std::size_t i = 0; i < 42; i += 2) {
        QRadioButton* a = m_options[i];
        QRadioButton* b = m_options[i + 1];
        a->setAutoExclusive(false);
        b->setAutoExclusive(false);
        a->setChecked(in.options[i]);
        b->setChecked(in.options[i + 1]);
        a->setAutoExclusive(true);
        b->setAutoExclusive(true);
    }
    for (std::size_t k = 1; k <= 14; ++k) m_checks[k]->setChecked(in.checks[k]);
    // Stored texts keep their padding blanks: show each from its start, not scrolled to its end.
    for (std::size_t k = 1; k <= 23; ++k)
        if (k != 15) {
            m_combos[k]->setEditText(q(in.operands[k]));
            if (QLineEdit* edit = m_combos[k]->lineEdit()) edit->setCursorPosition(0);
        }
}

void ScreeningScreen::selectFormula(int index) {
    if (index < 0) return;
    // The file is reloaded here, so the list index is matched against the file as it is now. If
    // the file has shrunk since the list was filled, the selection is ignored.
    auto contents = loadFormulaFile(formulaPath());
    if (!contents) {
        dialogs().inform(this, q(contents.error().message), QStringLiteral("公式文件有误"));
        return;
    }
    if (static_cast<std::size_t>(index) >= contents->records.size()) return;
    // m_working is also the record that addFormula and overwriteFormula fill and write next.
    m_working = contents->records[static_cast<std::size_t>(index)];
    const FormulaInputs in = FormulaInputs::fromRecord(m_working);
    showInputs(in);
    // The window box is derived from the formula's numbers, not stored as a field of its own.
    m_window->setText(QString::number(text3ForFormula(in.numbers)));
    m_name->setText(q(m_working.nameStored()));
    m_name->setCursorPosition(0);
    m_combos[15]->setFocus();
}

void ScreeningScreen::addFormula() {
    auto contents = loadFormulaFile(formulaPath());
    if (!contents) {
        dialogs().inform(this, q(contents.error().message), QStringLiteral("公式文件有误"));
        return;
    }
    // c counts every whole record, even past the 255 that were listed, and the new formula goes at
    // 1-based position c + 1.
    const std::int64_t c = contents->wholeRecords;
    if (!dialogs().confirm(this, QStringLiteral("你确认要增加此公式吗"), QStringLiteral("增加公司"))) return;
    // With 255 formulas already stored (c = 255), adding is refused even though the user has
    // confirmed.
    if (c >= kMaxFormulas) {
        dialogs().inform(this, QStringLiteral("公式库中已有255个公式，不能再增加，请用<编辑保存>改写已有的公式"),
                         QStringLiteral("公式已满"));
        return;
    }
    if (m_name->text().isEmpty()) {
        dialogs().inform(this, QStringLiteral("请输入公式的名称"), QStringLiteral("公式无名称"));
        // A suggested name is filled in, e.g. 公式4 when 3 formulas exist, but nothing is saved
        // until the button is pressed again.
        m_name->setText(QStringLiteral("公式%1").arg(c + 1));
        m_name->setFocus();
        return;
    }
    FormulaRecord probe;
    // The name is trimmed and stored into a probe record, so the comparison below is made in the
    // stored form of FormulaName, padding included.
    probe.setName(trimBlanks(s8(m_name->text())));
    bool duplicate = false;
    for (const FormulaRecord& r : contents->records) {
        // The loop does not stop at a match, so each record with the same name shows the message
        // once.
        if (r.FormulaName != probe.FormulaName) continue;
        duplicate = true;
        dialogs().inform(this, QStringLiteral("公式中已有此名称公式,请输入新公式名称"), QStringLiteral("名称重复"));
        m_name->setFocus();
    }
    if (duplicate) return;
    FormulaInputs in = inputs();
    in.operands[15] = s8(m_combos[15]->currentText());
    in.fillRecord(m_working, s8(m_name->text()));
    if (auto s = writeFormula(formulaPath(), c + 1, m_working); !s) {
        dialogs().inform(this, q(s.error().message), QStringLiteral("公式文件有误"));
        return;
    }
    // Adding to the list selects nothing: the selection stays what the user clicked.
    const int selected = m_combos[15]->currentIndex();
    m_combos[15]->addItem(q(newFormulaListItem(c + 1, trimBlanks(s8(m_name->text())))));
    m_combos[15]->setCurrentIndex(selected);
}

void ScreeningScreen::overwriteFormula() {
    if (!dialogs().confirm(this, QStringLiteral("你确认要更改此选股条件吗？"), QStringLiteral("条件更改"))) return;
    // x is 0-based, and the record written is x + 1; -1 means nothing is selected.
    const int x = m_combos[15]->currentIndex();
    auto contents = loadFormulaFile(formulaPath());
    if (!contents) {
        dialogs().inform(this, q(contents.error().message), QStringLiteral("公式文件有误"));
        return;
    }
    const std::int64_t c = contents->wholeRecords;
    // Every failed check shows its own message before the single return below, so the user sees
    // all the problems at once.
    bool failed = false;
    if (x < 0) {
        dialogs().inform(this, QStringLiteral("没有选择公式，请用<新增公式>加入公式"), QStringLiteral("公式为空"));
        failed = true;
    }
    if (m_name->text().isEmpty()) {
        dialogs().inform(this, QStringLiteral("请输入公式的名称"), QStringLiteral("公式无名称"));
        m_name->setText(QStringLiteral("公式%1").arg(x + 1));
        m_name->setFocus();
        failed = true;
    }
    if (c == 0) {
        dialogs().inform(this, QStringLiteral("公式库中没有存公式，请用<新增公式>加入公式"), QStringLiteral("公式为空"));
        failed = true;
    }
    // A selection past the file's end, e.g. x = 4 with c = 3, returns without a message.
    if (failed || c < x + 1) return;
    FormulaInputs in = inputs();
    in.operands[15] = s8(m_combos[15]->currentText());
    in.fillRecord(m_working, s8(m_name->text()));
    if (auto s = writeFormula(formulaPath(), x + 1, m_working); !s)
        dialogs().inform(this, q(s.error().message), QStringLiteral("公式文件有误"));
}

void ScreeningScreen::numberChanged(int index) {
    QLineEdit* box = m_numbers[static_cast<std::size_t>(index)];
    // Only blanks around the number are allowed (not a full-width space or other white space).
    if (isNumber(trimBlanks(s8(box->text())))) return;
    dialogs().inform(this, QStringLiteral("请输入数字"), QStringLiteral("数字"));
    // Writing "0" fires textChanged again, but "0" passes the check, so the repeat ends there.
    box->setText(QStringLiteral("0"));
    box->setFocus();
}

void ScreeningScreen::dayCountLeft(int index) {
    // setFocus and the message boxes can move focus while this runs and call it again through
    // eventFilter; the flag makes that nested call return at once.
    if (m_checking) return;
    m_checking = true;
    QLineEdit* box = m_numbers[static_cast<std::size_t>(index)];
    const double w = wholePart(leadingNumber(s8(m_window->text())));
    // Both values are rounded down, so a window of "3.7" with a day count of "5" compares 3 with
    // 5, and the window is raised to 5.
    const double d = wholePart(leadingNumber(s8(box->text())));
    if (w < d) {
        dialogs().inform(this, QStringLiteral("大于总查找天数,请更改查找天数"), QStringLiteral("天数过多"));
        m_window->setText(q(shortestText(d)));
        m_window->setFocus();
    }
    // A count such as "0.5" rounds to 0 and is reset to 1. The window raise above uses the
    // unrounded-up d, so it never raises the window for such a count.
    if (d <= 0) {
        box->setText(QStringLiteral("1"));
        dialogs().inform(this, QStringLiteral("天数有误，不能为小数"), QStringLiteral("错误"));
    }
    m_checking = false;
}

bool ScreeningScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Leaving the box for another control; a message box or another window taking the
        // focus is not leaving it.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only the watched day-count boxes match here, since only they have this filter installed.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            for (int i = 0; i < 12; ++i)
                if (watched == m_numbers[static_cast<std::size_t>(i)]) dayCountLeft(i);
    }
    // The event is always passed on, so the box still loses focus normally.
    return Screen::eventFilter(watched, event);
}

void ScreeningScreen::startRun() {
    const FormulaInputs in = inputs();
    // The plan may refuse day counts or a window that do not fit in one byte; its message is then
    // shown and nothing is run.
    auto plan = planRun(in, leadingNumber(s8(m_window->text())));
    if (!plan) {
        dialogs().inform(this, q(plan.error().message), QStringLiteral("天数有误"));
        return;
    }
    state().FromScreening = 1;
    // The plan raises the window to the largest day count, and the box shows the raised value.
    if (plan->window.text3Raised) m_window->setText(QString::number(plan->window.text3));
    // When the stored number names no market, outcome stays an empty ScreeningOutcome and the run
    // ends as if nothing was found.
    const auto market = marketFromNumber(state().ScreeningMarket);
    navigator().hide(this);
    Screen* notice = navigator().open(ScreenId::SearchNotice);
    // Pumped once so the notice is painted before the run takes over the thread.
    QApplication::processEvents();

    Result<ScreeningOutcome> outcome = ScreeningOutcome{};
    // The yield callback runs once per stock and pumps events, so the notice keeps being drawn
    // during a long run.
    if (market) outcome = runScreening(context().appDir, *market, plan->settings, plan->window.n,
                                       [] { QApplication::processEvents(); });
    // The notice is closed whatever the outcome, before any message is shown.
    if (notice) navigator().close(notice);
    if (!outcome) {
        dialogs().inform(this, q(outcome.error().message), QStringLiteral("选股失败"));
        // This screen was hidden before the run, so it is opened again on failure.
        navigator().open(ScreenId::Screening);
        return;
    }
    if (outcome->listed.empty()) {
        dialogs().inform(this, QStringLiteral("没找到符合条件的股票"), QStringLiteral("无股票"));
        navigator().open(ScreenId::Screening);
        return;
    }
    // The chart shows the list; should it not open, the screening screen comes back rather than
    // leaving no screen at all.
    if (!navigator().open(ScreenId::Chart)) navigator().open(ScreenId::Screening);
}

}  // namespace hf
