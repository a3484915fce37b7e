// A key in an editable box of 250,000 lines of prose (typed in the middle line, then painted), in the
// bare box layout, the form's description box and the chat's composer, against the floor: a plain
// QPlainTextEdit of the same size holding the same text, the two measured alternately in the same run.
// Goal: within 2x. Run offscreen: bench_text_box --benchmark_repetitions=3 for medians.
#include "core/widgets/app_input.h"
#include "core/widgets/text/text_box_layout.h"
#include "features/chat/presentation/widgets/chat_input.h"
#include "fixtures/long_texts.h"
#include "floor_ratio.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLines = 250000;

using LongTexts::manyLines;

// The cursor at the end of the middle line, in view.
void toMiddle(QPlainTextEdit *box) {
    QTextCursor cursor(box->document()->findBlockByNumber(box->document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    box->setFocus();
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    box->viewport()->repaint();
}

// One key, as the keyboard sends it, and the paint that shows it.
void typeKey(QPlainTextEdit *box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    QApplication::sendEvent(box, &release);
    box->viewport()->repaint();
}

// range(0): 0 the bare box layout, 1 the description box, 2 the composer.
void BM_KeyIn250000Lines(benchmark::State &state) {
    const QString text = manyLines(kLines);
    QWidget window;
    window.resize(600, 600);
    auto *column = new QVBoxLayout(&window);
    QPlainTextEdit *box = nullptr;
    switch (state.range(0)) {
    case 0:
        box = new QPlainTextEdit;
        TextBoxLayout::install(box);
        column->addWidget(box);
        break;
    case 1: {
        auto *input = new AppInput(QStringLiteral("Tavsif"), QString(), 4);
        column->addWidget(input);
        box = input->textEdit();
        break;
    }
    default: {
        auto *composer = new ChatInput;
        column->addWidget(composer);
        box = composer->field();
        break;
    }
    }
    column->addStretch();
    window.show();
    QApplication::processEvents();
    auto plain = std::make_unique<QPlainTextEdit>();
    plain->resize(box->size());
    plain->show();
    QApplication::processEvents();
    plain->setPlainText(text);
    box->setPlainText(text);
    QApplication::processEvents();
    toMiddle(plain.get());
    toMiddle(box);
    FloorRatio::measureAgainstFloor(state, 2.0, [&] { typeKey(plain.get()); }, [&] { typeKey(box); });
}

} // namespace

BENCHMARK(BM_KeyIn250000Lines)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runWithFloorRatios(argc, argv);
}
