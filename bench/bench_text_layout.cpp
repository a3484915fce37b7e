// Outside text of any length and script on the surfaces that show it. Two groups of figures:
//
// Surfaces by scripts: the review page's description (a wrapping value in the page's scroll area, shown
// whole up to the free-text cap), the company page's address field, the whole-text dialog, the chat's
// translation dialog (the message and its translation) and a bubble of the message list, each holding
// 1,000,000 characters of family emoji, letters under 20 combining marks, Arabic with numbers, Chinese or
// prose. One figure is the surface opened and painted, scrolled to its end and painted, and resized and
// painted, against its floor: the same surface holding 10,000 characters of prose, the two measured
// alternately in the same run. Goal: within 3x.
//
// Surfaces by words: a wrapping value in a column, an eliding value, a text row of the chat's message
// list, a notice, the form's description box (set with the value, then one key typed) and the chat's
// composer (the value pasted, then one key), each holding a text without a blank against the same
// surface with a text of the same length broken by a blank every 10 characters (Qt's own linear case).
// Goal: within 2x, at 200 and at 1000 pixels.
//
// The length is 1,000,000 characters unless ZARN_BENCH_TEXT_CHARS says another.
// Run offscreen: bench_text_layout --benchmark_repetitions=3 for medians.

#include "fixtures/long_texts.h"
#include "core/utils/message_helper.h"
#include "core/widgets/app_input.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/text/elided_label.h"
#include "core/widgets/text/text_dialog.h"
#include "core/widgets/text/text_layout.h"
#include "core/widgets/text/wrap_label.h"
#include "features/chat/presentation/widgets/chat_dialogs.h"
#include "features/chat/presentation/widgets/chat_input.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "floor_ratio.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

qsizetype textLength() {
    bool ok = false;
    const qsizetype chars = qEnvironmentVariableIntValue("ZARN_BENCH_TEXT_CHARS", &ok);
    return ok && chars > 0 ? chars : 1000000;
}

using LongTexts::unbroken; // letters without a blank, as a pasted blob

// The floor's text: the same length, a blank after every nine letters.
QString spaced(qsizetype length) {
    QString text = unbroken(length);
    for (qsizetype i = 9; i < length; i += 10)
        text[i] = u' ';
    return text;
}

const QString &text(bool floor) {
    static const QString plain = unbroken(textLength());
    static const QString blanks = spaced(textLength());
    return floor ? blanks : plain;
}

enum class Script { emoji, marks, arabic, chinese, prose };

// The test support's texts of each script (prose with its line breaks).
QString scriptText(Script script, qsizetype length) {
    static const char *const names[] = {"emoji", "marks", "arabic", "chinese", "prose"};
    return LongTexts::scriptText(QLatin1String(names[int(script)]), length);
}

const QString &scriptValue(Script script, bool floor) {
    static QHash<int, QString> texts;
    const int key = int(script) * 2 + (floor ? 1 : 0);
    if (!texts.contains(key))
        texts.insert(key, floor ? scriptText(Script::prose, 10000) : scriptText(script, textLength()));
    return texts[key];
}

// What a window of 800 pixels shows of the widget, painted once.
void paintTop(QWidget &widget) {
    QImage image(widget.width(), qMin(800, qMax(1, widget.height())), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(0, 0, widget.width(), 800));
}

// The scroll bar of the longest scroll in `widget`.
QScrollBar *longestScroll(QWidget *widget) {
    QScrollBar *longest = nullptr;
    for (QScrollBar *bar : widget->findChildren<QScrollBar *>()) {
        if (bar->orientation() == Qt::Vertical && (!longest || bar->maximum() > longest->maximum()))
            longest = bar;
    }
    return longest;
}

// Opened and painted, scrolled to the end and painted, resized and painted.
void openScrollResize(QWidget &window) {
    window.show();
    QApplication::processEvents();
    paintTop(window);
    if (QScrollBar *bar = longestScroll(&window)) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        paintTop(window);
    }
    window.resize(window.width() - 200, window.height());
    QApplication::processEvents();
    paintTop(window);
}

// A free text in a page's scroll area, as the review page and the company page show it.
void pageText(const QString &value, bool field) {
    QWidget window;
    window.resize(1000, 800);
    auto *frame = new QVBoxLayout(&window);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    frame->addWidget(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Tavsif:")));
    auto *label = new WrapLabel(value);
    label->setSelectable(true);
    label->setStyleSheet(field ? QStringLiteral("QLabel { font-size: 13pt; padding: 10px 12px; "
                                                "border: 1px solid gray; }")
                               : QStringLiteral("color: white; font-size: 16pt;"));
    column->addWidget(TextDialog::wholeText(label, QStringLiteral("Tavsif")));
    column->addStretch();
    scroll->setWidget(content);
    openScrollResize(window);
}

void wholeTextDialog(const QString &value) {
    QWidget window;
    window.resize(1000, 800);
    TextDialog::open(&window, QStringLiteral("wholeText"), QStringLiteral("Tavsif"),
                     {{value, QStringLiteral("wholeTextValue"), QStringLiteral("color: white; font-size: 14pt;")}},
                     QStringLiteral("Yopish"));
    openScrollResize(window);
}

void translationDialog(const QString &value) {
    QWidget window;
    window.resize(1000, 800);
    ChatDialogs::openTranslationResult(&window, QStringLiteral("Rus"), value, value);
    openScrollResize(window);
}

void bubble(const QString &value) {
    MessageList list;
    list.resize(1000, 800);
    MessageRow row;
    row.id = QStringLiteral("m1");
    row.text = value;
    row.timeText = QStringLiteral("12:30");
    list.setMessages({row}, false);
    openScrollResize(list);
}

using ScriptSurface = void (*)(const QString &value);

void scriptAgainstFloor(benchmark::State &state, ScriptSurface surface) {
    const auto script = Script(state.range(0));
    FloorRatio::measureAgainstFloor(
        state, 3.0, [&] { surface(scriptValue(script, true)); }, [&] { surface(scriptValue(script, false)); });
}

void BM_ReviewDescription(benchmark::State &state) {
    scriptAgainstFloor(state, [](const QString &value) { pageText(value, false); });
}
void BM_CompanyAddress(benchmark::State &state) {
    scriptAgainstFloor(state, [](const QString &value) { pageText(value, true); });
}
void BM_WholeTextDialog(benchmark::State &state) {
    scriptAgainstFloor(state, wholeTextDialog);
}
void BM_TranslationDialog(benchmark::State &state) {
    scriptAgainstFloor(state, translationDialog);
}
void BM_Bubble(benchmark::State &state) {
    scriptAgainstFloor(state, bubble);
}

void scriptArgs(benchmark::internal::Benchmark *bench) {
    bench->ArgName("script");
    for (Script script : {Script::emoji, Script::marks, Script::arabic, Script::chinese, Script::prose})
        bench->Arg(int(script));
}

// A caption over the value, in a column of the given width.
void wrapLabelInColumn(bool floor, int width) {
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Tashkilot nomi")));
    auto *value = new WrapLabel(text(floor));
    value->setSelectable(true);
    layout->addWidget(value);
    column.resize(width, 100);
    column.resize(width, column.heightForWidth(width));
    layout->activate();
    paintTop(column);
}

void elidedLabel(bool floor, int width) {
    ElidedLabel label(text(floor));
    label.resize(width, label.sizeHint().height());
    paintTop(label);
}

void messageRow(bool floor, int width) {
    MessageList list;
    list.resize(width, 800);
    MessageRow row;
    row.id = QStringLiteral("m1");
    row.text = text(floor);
    row.timeText = QStringLiteral("12:30");
    list.setMessages({row}, false);
    paintTop(list);
}

void notice(bool floor, int width) {
    QWidget window;
    window.resize(width, 800);
    MessageHelper::showInfo(&window, text(floor));
    paintTop(window);
}

// One key typed at the end of a text box.
void typeKey(QPlainTextEdit *box) {
    box->moveCursor(QTextCursor::End);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    QApplication::sendEvent(box, &release);
}

// The description box of the product pages (four lines), set with the value, then a key after it.
void descriptionBox(bool floor, int width) {
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    auto *input = new AppInput(QStringLiteral("Tavsif"), QString(), 4);
    layout->addWidget(input);
    column.resize(width, 300);
    column.show();
    input->setText(text(floor));
    typeKey(input->textEdit());
    paintTop(column);
}

// The chat's composer, the value pasted into it, then a key after it.
void composer(bool floor, int width) {
    ChatInput input;
    input.resize(width, 300);
    input.show();
    QApplication::clipboard()->setText(text(floor));
    input.field()->paste();
    typeKey(input.field());
    paintTop(input);
}

using Surface = void (*)(bool floor, int width);

void againstFloor(benchmark::State &state, Surface surface) {
    const int width = int(state.range(0));
    FloorRatio::measureAgainstFloor(
        state, 2.0, [&] { surface(true, width); }, [&] { surface(false, width); });
}

void BM_WrapLabelInColumn(benchmark::State &state) {
    againstFloor(state, wrapLabelInColumn);
}
void BM_ElidedLabel(benchmark::State &state) {
    againstFloor(state, elidedLabel);
}
void BM_MessageListTextRow(benchmark::State &state) {
    againstFloor(state, messageRow);
}
void BM_Notice(benchmark::State &state) {
    againstFloor(state, notice);
}
void BM_DescriptionBox(benchmark::State &state) {
    againstFloor(state, descriptionBox);
}
void BM_Composer(benchmark::State &state) {
    againstFloor(state, composer);
}

} // namespace

BENCHMARK(BM_ReviewDescription)->Apply(scriptArgs)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CompanyAddress)->Apply(scriptArgs)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_WholeTextDialog)->Apply(scriptArgs)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_TranslationDialog)->Apply(scriptArgs)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Bubble)->Apply(scriptArgs)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_WrapLabelInColumn)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ElidedLabel)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_MessageListTextRow)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Notice)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DescriptionBox)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Composer)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runWithFloorRatios(argc, argv);
}
