// Ids of the plug-in's own resources; shared by the resource script and the code.
#pragma once

#define IDD_MAIN_WINDOW 101
#define IDD_ABOUT_WINDOW 121

#define IDP_BACKGROUND 111
#define IDP_KNOB 112
#define IDP_CLOSE 113
#define IDP_CLOSE_PRESSED 114
#define IDP_ABOUT 115
#define IDP_ABOUT_PRESSED 116
#define IDP_EBS_ON 117
#define IDP_EBS_PRESSED 118
#define IDP_EBS_OFF 119
#define IDP_ABOUT_PANEL 122
#define IDP_DONATE 123
#define IDP_DONATE_PRESSED 124
