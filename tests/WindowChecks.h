// Checks that the windows' tests make: a centred window of fixed size, controls
// that stand where the window's layout table says, and the rules any layout
// keeps (no overlaps, inside the window, labels clear of their boxes, the tab
// order).
#pragma once

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "gui/Toolkit.h"
#include "gui/qt/Widgets.h"

namespace testing_windows {

inline void ExpectCentredOfFixedSizeWithoutMaximiseButton(const QWidget& window, QSize size) {
  EXPECT_EQ(window.size(), size);
  EXPECT_EQ(window.minimumSize(), window.size());
  EXPECT_EQ(window.maximumSize(), window.size());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  // Centred to within the frame, whose size the window manager tells only later.
  const QPoint offset = window.geometry().center() - window.screen()->availableGeometry().center();
  EXPECT_LE(std::abs(offset.x()), 4);
  EXPECT_LE(std::abs(offset.y()), 4);
}

// One control as the window's description places it, written out again here
// so that the window's own table is checked against it.
template <class Record>
struct Placed {
  std::variant<gui::Label Record::*, gui::EditBox Record::*, gui::Button Record::*> member;
  const char* text;
  int left, top, width;   // width 0: the label's own
  bool readOnly = false;  // edit boxes
};

// Every control was created in table order, has its text, place and width, the
// font "Tahoma" 11 pixels high, and stays inside the window; edit boxes have a
// border, are read-only as the row says and are on the window-background colour.
template <class Record>
void ExpectLayout(const QWidget& window, Record& record, std::span<const Placed<Record>> rows) {
  std::vector<const QWidget*> created;
  for (const QObject* child : window.children()) {
    if (child->isWidgetType()) created.push_back(static_cast<const QWidget*>(child));
  }
  ASSERT_EQ(created.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Placed<Record>& row = rows[i];
    SCOPED_TRACE(row.text);
    const QString text = QString::fromUtf8(row.text);
    const QWidget* widget = std::visit(
        [&](auto member) -> const QWidget* {
          const auto* w = gui::qt::Widget(record.*member);
          using Widget = std::remove_cv_t<std::remove_pointer_t<decltype(w)>>;
          EXPECT_EQ(w->text(), text);
          if constexpr (std::is_same_v<Widget, QLabel>) {
            EXPECT_EQ(w->size(), w->sizeHint());  // sized to its own text
          } else if constexpr (std::is_same_v<Widget, QLineEdit>) {
            EXPECT_TRUE(w->hasFrame());
            EXPECT_EQ(w->isReadOnly(), row.readOnly);
            EXPECT_EQ(w->palette().color(QPalette::Base),
                      QGuiApplication::palette().color(QPalette::Base));
          }
          return w;
        },
        row.member);
    EXPECT_EQ(widget, created[i]);  // created in table order
    EXPECT_EQ(widget->pos(), QPoint(row.left, row.top));
    if (row.width != 0) {
      EXPECT_EQ(widget->size(), QSize(row.width, 22));
    }
    EXPECT_EQ(widget->font().family(), "Tahoma");
    EXPECT_EQ(widget->font().pixelSize(), 11);
    // Whatever face stands in for Tahoma, no text runs off the window.
    EXPECT_TRUE(window.rect().contains(widget->geometry()));
  }
}

// The window's controls, in creation order.
inline std::vector<const QWidget*> Controls(const QWidget& window) {
  std::vector<const QWidget*> controls;
  for (const QObject* child : window.children()) {
    if (child->isWidgetType()) controls.push_back(static_cast<const QWidget*>(child));
  }
  return controls;
}

// Every control stands inside the client area, no two overlap, and each has the
// font "Tahoma" 11 pixels high; labels are sized to their text, edit boxes have
// a border and the window-background colour, buttons and edit boxes are 22
// pixels high.
inline void ExpectControlsApartAndInside(const QWidget& window) {
  const auto controls = Controls(window);
  ASSERT_FALSE(controls.empty());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const QWidget* w = controls[i];
    SCOPED_TRACE(w->metaObject()->className());
    // Whatever face stands in for Tahoma, no text runs off the window.
    EXPECT_TRUE(window.rect().contains(w->geometry())) << w->objectName().toStdString();
    EXPECT_EQ(w->font().family(), "Tahoma");
    EXPECT_EQ(w->font().pixelSize(), 11);
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      EXPECT_EQ(label->size(), label->sizeHint()) << label->text().toStdString();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
      EXPECT_TRUE(edit->hasFrame());
      EXPECT_EQ(edit->palette().color(QPalette::Base),
                QGuiApplication::palette().color(QPalette::Base));
      EXPECT_EQ(edit->height(), 22);
    } else if (qobject_cast<const QPushButton*>(w) != nullptr) {
      EXPECT_EQ(w->height(), 22);
    }
    for (std::size_t k = 0; k < i; ++k) {
      EXPECT_FALSE(w->geometry().intersects(controls[k]->geometry()))
          << "control " << i << " overlaps control " << k;
    }
  }
}

// The label ends, in its box and in the ink of its text, at least `gap` pixels
// before its box begins, and stands beside it (its middle within the box's height).
inline void ExpectLabelBeside(const QLabel& label, const QWidget& box, int gap = 2) {
  SCOPED_TRACE(label.text().toStdString());
  const int inked = label.x() + label.fontMetrics().boundingRect(label.text()).right();
  EXPECT_GE(box.x() - (label.x() + label.width()), gap);
  EXPECT_GE(box.x() - inked, gap);
  const int middle = label.y() + label.height() / 2;
  EXPECT_GE(middle, box.y());
  EXPECT_LT(middle, box.y() + box.height());
}

// Tab, from the first of `expected`, visits the controls that take the focus in
// exactly this order.
inline void ExpectTabOrder(const std::vector<QWidget*>& expected) {
  ASSERT_FALSE(expected.empty());
  std::vector<QWidget*> order;
  QWidget* w = expected.front();
  for (std::size_t i = 0; i < expected.size(); ++i, w = w->nextInFocusChain()) {
    while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
    order.push_back(w);
  }
  EXPECT_EQ(order, expected);
}

}  // namespace testing_windows
