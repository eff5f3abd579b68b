// Defaults of settings that more than one routine reads: the highlighting
// schemes' style strings, the tag-bar tab captions, the file-type lists and
// the link-path options.
#pragma once

#include "platform/link_paths.h"

namespace orv {

// [General] HTMLParser
inline constexpr const char *kDefaultHtmlStyles =
    "Kavrin6:OPT#8#41901040GWD#2#34GCL#11#-2147483633WRC#1#0IDS#1#1WRO#3#>|:FON#11#Courier NewF"
    "OS#1#8STC#8#16777215STB#7#8388608TBC#0#TBD#1#4EFF#547#28,0,0,16777215,;1,8323072,16777215,"
    "X;2,8323072,16777215,X;4,8388608,16777215,X;7,8323072,16777215,X;9,255,16777215,X;12,83557"
    "11,16777215,XI;17,0,16777215,XYBI;30,0,16777215,XB;34,32512,16777215,X;36,32639,16777215,X"
    ";37,8355584,16777215,X;38,0,16777215,XY;39,0,16777215,XYB;50,127,16777215,X;53,32896,65535"
    ",Y;56,32896,65535,Y;57,32896,16777215,X;60,32512,16777215,X;70,16711680,16777215,X;80,128,"
    "65535,Y;104,0,65535,Y;107,32896,65535,Y;120,8323072,16777215,X;131,0,16777215,XB;133,83886"
    "08,16777215,X;134,8355584,16777215,X;150,8388608,16777215,XB;GDF#1#0MDF#1#0SDF#1#0BDF#1#0F"
    "OC#1#0RMG#2#80LNN#11#Courier NewLNS#1#7LNC#11#-2147483640LNT#1#1LNE#0##END#";

// [General] JavaScriptParser
inline constexpr const char *kDefaultJavaScriptStyles =
    "Kavrin6:OPT#7#7822321GWD#2#34GCL#11#-2147483633WRC#1#0IDS#1#1WRO#3#>|:FON#11#Courier NewFO"
    "S#1#8STC#8#16777215STB#7#8388608TBC#0#TBD#1#4EFF#190#10,0,0,16777215,;1,0,16777215,XB;2,83"
    "55711,16777215,XI;5,32512,16777215,X;7,16776960,16777215,X;8,8355584,16777215,X;9,0,167772"
    "15,XY;10,0,16777215,XYB;30,0,16777215,;255,8355711,16777215,XI;GDF#1#0MDF#1#0SDF#1#0BDF#1#"
    "0FOC#1#0RMG#2#80LNN#13#MS Sans SerifLNS#1#8LNC#11#-2147483640LNT#1#1LNE#0##END#";

// [General] PerlParser1
inline constexpr const char *kDefaultPerlStyles =
    "Kavrin6:OPT#7#7822321GWD#2#34GCL#11#-2147483633WRC#1#0IDS#1#1WRO#3#>|:FON#11#Courier NewFO"
    "S#1#8STC#8#16777215STB#7#8323072TBC#0#TBD#1#4EFF#338#18,0,0,16777215,;3,0,16777215,;4,0,16"
    "777215,I;5,255,16777215,;6,16711680,16777215,I;7,127,16777215,;10,32768,16777215,;11,127,1"
    "6777215,;12,0,16777215,B;13,0,16777215,B;14,8323072,16777215,;15,8323072,16777215,;16,8421"
    "504,16777215,;17,16711680,16777215,I;18,16711935,16777215,I;19,16711935,16777215,;21,16711"
    "680,16777215,;31,255,16777215,;GDF#1#0MDF#1#0SDF#1#0BDF#1#0FOC#1#0RMG#2#80LNN#11#Courier N"
    "ewLNS#1#7LNC#11#-2147483640LNT#1#1LNE#0##END#";

// [General] ButtonTabs: a comma text of the eleven tag-bar tab captions.
inline constexpr const char *kDefaultButtonTabs =
    "Common,Font,\"Tables & lists\",\"Frames & forms\",\"Special chars\",Experts,Tasks,\"Misc. functio"
    "ns\",ESIs,\"Lang. chars 1\",\"Lang. chars 2\"";

} // namespace orv

namespace orv {

// [Filetypes]: the extension lists the file-type tests read, each mask ending in ";".
inline constexpr const char *kDefaultHtmlFileTypes = "*.htm;*.html;*.shtm;*.shtml;*.asp;*.css;";
inline constexpr const char *kDefaultPerlFileTypes = "*.pl;*.cgi;";
inline constexpr const char *kDefaultJavascriptFileTypes = "*.js;";
inline constexpr const char *kDefaultMultimediaFileTypes = "*.mid;*.wav;";

// [General] link-path options: kDefaultPathStyle, kDefaultLowerAllFiles and
// kDefaultAutoConvSlash live with the link routines (platform/link_paths.h).

} // namespace orv
