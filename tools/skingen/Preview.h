// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

// The whole window composed from the pictures, to judge the artwork by eye: every element
// in stacking order with its masks, and the displays as sample content.
namespace preview {
enum class Layout { opened, design };
QImage compose(Layout layout);
}  // namespace preview
