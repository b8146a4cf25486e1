// Everything USER's files share, one header per area: the state, then rectangles, the window tree, painting,
// messages, menus, and controls with dialogs.
#pragma once

#include "user_state.h"
#include "user_rect.h"
#include "user_window.h"
#include "user_paint.h"
#include "user_message.h"
#include "user_menu.h"
#include "user_controls.h"
