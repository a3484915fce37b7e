// Outside text of any length on the surfaces that show or edit it: a wrapping value label in a column, an
// eliding value label, a text row of the chat's message list, a notice, the form's description box (set
// with the value, then one key typed) and the chat's composer (the value pasted, then one key). Each
// figure is one layout pass and one paint of a fresh surface (as a page that opens with the value)
// holding a text without a blank, against its floor: the same surface with a text of the same length broken by a blank every 10
// characters (Qt's own linear case), the two measured alternately in the same run. Goal: within 2x, at
// 200 and at 1000 pixels. The length is 1,000,000 characters unless ZARN_BENCH_TEXT_CHARS says another.
// Run offscreen: bench_text_layout --benchmark_repetitions=3 for medians.
#include "core/utils/message_helper.h"
#include "core/widgets/app_input.h"
#include "core/widgets/text/wrap_label.h"
#include "core/widgets/text/elided_label.h"
#include "features/chat/presentation/widgets/chat_input.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "floor_ratio.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

qsizetype textLength() {
    bool ok = false;
    const qsizetype chars = qEnvironmentVariableIntValue("ZARN_BENCH_TEXT_CHARS", &ok);
    return ok && chars > 0 ? chars : 1000000;
}

// Letters without a blank, as a pasted blob.
QString unbroken(qsizetype length) {
    QString text;
    text.reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        text.append(QChar(char16_t(u'a' + i % 26)));
    return text;
}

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

// What a window of 800 pixels shows of the widget, painted once.
void paintTop(QWidget &widget) {
    QImage image(widget.width(), 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(0, 0, widget.width(), 800));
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FloorRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
