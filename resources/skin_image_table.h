// The twelve skin images, listed here and nowhere else: the resource script
// embeds each file under its id, the code names and loads them by this table,
// and tesmar-facts writes it out for the skin scripts, so an image cannot be
// added, renamed or resized in one place and missed in another.
//
// One image a line: id, name, file in resources/, width, height. The sizes are
// names from ui/window_layout.h, resolved where the table is expanded.
#pragma once

#define SKIN_IMAGES(X)                                                                      \
  X(111, IDP_BACKGROUND, "background.png", main_window_width, main_window_height)          \
  X(112, IDP_KNOB, "knob.png", knob_width, knob_height)                                    \
  X(113, IDP_CLOSE, "close.png", close_box.width, close_box.height)                        \
  X(114, IDP_CLOSE_PRESSED, "close_pressed.png", close_box.width, close_box.height)        \
  X(115, IDP_ABOUT, "about.png", about_box.width, about_box.height)                        \
  X(116, IDP_ABOUT_PRESSED, "about_pressed.png", about_box.width, about_box.height)        \
  X(117, IDP_EBS_ON, "ebs_on.png", toggle_box.width, toggle_box.height)                    \
  X(118, IDP_EBS_PRESSED, "ebs_pressed.png", toggle_box.width, toggle_box.height)          \
  X(119, IDP_EBS_OFF, "ebs_off.png", toggle_box.width, toggle_box.height)                  \
  X(122, IDP_ABOUT_PANEL, "about_panel.png", about_window_width, about_window_height)      \
  X(123, IDP_DONATE, "donate.png", donate_box.width, donate_box.height)                    \
  X(124, IDP_DONATE_PRESSED, "donate_pressed.png", donate_box.width, donate_box.height)

#ifndef RC_INVOKED
enum SkinImageId : unsigned short {
#define SKIN_IMAGE_ID(id, name, file, width, height) name = id,
  SKIN_IMAGES(SKIN_IMAGE_ID)
#undef SKIN_IMAGE_ID
};
#endif
