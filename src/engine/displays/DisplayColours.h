// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace engine {

// The displays' colours, chosen to sit in the skin's dark panels.
inline const QColor kDisplayBackground{0x00, 0x00, 0x00};
inline const QColor kDisplayTrace{0x00, 0xFF, 0x00};
inline const QColor kDisplayUnlit{0x00, 0x30, 0x00};

}  // namespace engine
