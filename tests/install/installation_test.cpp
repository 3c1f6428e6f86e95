// Checks the demo installation: Windows bytes in every file, every record the code asks for
// in every text folder, and settings files exactly as the program writes them.
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum Kind {
  kLine,     // any non-empty line
  kMessage,  // "caption;text", both parts non-empty
  kShared,   // any non-empty line that both languages may hold alike (form and menu records)
};

struct Record {
  const char* file;  // in each text folder
  int first;
  int last;
  Kind kind;
  int pages = 1;  // the same records again on each of this many pages,
  int step = 0;   // this many records apart
};

// Every record the code asks for. Extend it with the records of new code.
const Record kRequiredRecords[] = {
    {"TXT.TSY", 1, 1, kLine},
    {"SYS.TSY", 10, 10, kLine},      // result-file choice: the new numbered entry's description
    {"SYS.TSY", 31, 32, kMessage},   // field value below or above its range (#1 the range)
    {"SYS.TSY", 50, 54, kMessage},   // menu commands: no page, failed, no entry; menu file, record
    {"SYS.TSY", 98, 99, kLine},      // home page: key bar, title
    {"SYS.TSY", 100, 104, kShared},  // home page form: fields 2, 22, 10, 11, 41
    {"HOME.TCL", 10, 48, kShared},   // home table: the records from line 10 to the record 0
    {"HOME.TMU", 10, 37, kShared},   // its theme menu, read again after a change of language
    {"AUTO.TMU", 10, 26, kShared},   // theme menu of the topic AUTO
    {"SYS.TSY", 62, 66, kMessage},   // file layer: open, create, overwrite?, folder?, delete?
    {"SYS.TSY", 71, 72, kMessage},   // record files: create, open
    {"SYS.TSY", 73, 75,
     kMessage},  // list-database entry: bad text, list cut on load, line too long
    {"SYS.TSY", 76, 76, kMessage},     // a table full at 999 rows
    {"SYS.TSY", 80, 81, kLine},        // key bar and title of the fallback form 82
    {"SYS.TSY", 90, 90, kMessage},     // save a program taken from a result file?
    {"SYS.TSY", 120, 120, kMessage},   // a tester point's measurement number outside 1 to 127
    {"SYS.TSY", 92, 92, kMessage},     // counter: no free file name after its search
    {"SYS.TSY", 93, 94, kMessage},     // run log: no structure record, other points per run
    {"SYS.TSY", 95, 96, kMessage},     // serial settings refused: baud rate, port number
    {"SYS.TSY", 20, 20, kLine},        // key bar of the help window
    {"SYS.TSY", 135, 135, kMessage},   // a help page that is not there
    {"COM.TSY", 33, 33, kMessage},     // simulation: command carried out?
    {"COM.TSY", 35, 35, kMessage},     // simulation: byte received?
    {"COM.TSY", 40, 45, kMessage},     // link stopped at connect state 0-4; connected
    {"COM.TSY", 7, 7, kLine},          // service pages: title
    {"COM.TSY", 10, 10, kLine},        // terminal: key bar
    {"COM.TSY", 12, 13, kShared},      // terminal form: fields 18 (the link), 19 (typed)
    {"COM.TSY", 20, 21, kLine},        // channel and control pages: key bar; list heading
    {"COM.TSY", 30, 30, kLine},        // data page: key bar
    {"COM.TSY", 160, 161, kLine},      // analogue page: key bar, title
    {"COM.TSY", 162, 165, kShared},    // analogue form: output words at bytes 0, 2, 4, 6
    {"SYS.TSY", 180, 180, kMessage},   // terminal: a value outside 0..255 (#1 the value)
    {"COM.TSY", 190, 191, kLine},      // link settings, short form: key bar, title
    {"COM.TSY", 192, 194, kShared},    // and its fields 11 port, 12 baud rate, 15 mode
    {"COM.TSY", 210, 211, kLine},      // link settings: key bar, title
    {"COM.TSY", 212, 218, kShared},    // and its fields 11-15, 10 state, 70 register channel
    {"CFG.TSY", 4, 4, kLine},          // serial-link page: document title
    {"CFG.TSY", 10, 11, kLine},        // exchange-file header form: key bar, title
    {"CFG.TSY", 12, 19, kShared},      // and the labels of header lines 0-7
    {"PzMS.TSY", 200, 201, kLine},     // the program's points in the frame: key bar, title
    {"PzMS.TSY", 202, 241, kShared},   // and the form
    {"STAT.TSY", 198, 199, kLine},     // run-log page: key bar, title
    {"STAT.TSY", 200, 208, kShared},   // run-log form: 1 number, 2 kind, 3 byte 1, 10-14, 99
    {"PZ.TSY", 3, 8, kLine},           // key bars and titles: detail, list, choose
    {"PZ.TSY", 17, 17, kLine},         // key bar of the file choice with new names
    {"RMU.TSY", 8, 8, kLine},          // pop-up sub-window: key bar
    {"RMU.TSY", 10, 10, kLine},        // and title
    {"DHW.TSY", 4, 4, kLine},          // hardware-data header form: key bar
    {"DHW.TSY", 30, 37, kShared},      // and its fields 10-17
    {"DHW.TSY", 70, 81, kShared},      // station values form: S0-S9, F0, F1
    {"PzCAL.TSY", 10, 12, kLine},      // calibrations: list title, column header, detail title
    {"PzCAL.TSY", 40, 44, kShared},    // line mask
    {"PzCAL.TSY", 60, 79, kShared},    // detail mask
    {"PzCAL.TSY", 120, 120, kShared},  // context pop-up of the conversion kind
    {"PzCal.TXF", 10, 16, kShared},    // list, choose, detail, pop-up, list, pop-up and
    {"PzCal.TXF", 30, 36, kShared},    // short detail pages: key bar, title, form
    {"PzCal.TXF", 50, 71, kShared},
    {"PzCal.TXF", 100, 102, kShared},
    {"PzCal.TXF", 130, 136, kShared},
    {"PzCal.TXF", 160, 162, kShared},
    {"PzCal.TXF", 300, 304, kShared},
    {"PzZV.TSY", 10, 12, kLine},  // modules: titles, line mask, detail mask
    {"PzZV.TSY", 40, 43, kShared},
    {"PzZV.TSY", 60, 83, kShared},
    {"PzZV.TXF", 10, 15, kShared},  // list, choose, detail, pop-up and short detail pages
    {"PzZV.TXF", 30, 35, kShared},
    {"PzZV.TXF", 50, 75, kShared},
    {"PzZV.TXF", 100, 102, kShared},
    {"PzZV.TXF", 300, 304, kShared},
    {"PzMV.TSY", 10, 12, kLine},    // definitions: titles, line mask, detail mask and
    {"PzMV.TSY", 40, 43, kShared},  // the context pop-ups 110-190
    {"PzMV.TSY", 60, 93, kShared},
    {"PzMV.TSY", 110, 110, kShared},
    {"PzMV.TSY", 130, 130, kShared},
    {"PzMV.TSY", 150, 150, kShared},
    {"PzMV.TSY", 170, 170, kShared},
    {"PzMV.TSY", 190, 190, kShared},
    {"PzMV.TXF", 10, 15, kShared},  // list, choose and detail pages, pop-ups 100-190,
    {"PzMV.TXF", 30, 35, kShared},  // the slot form 262 with key bar 260, short detail
    {"PzMV.TXF", 50, 85, kShared},
    {"PzMV.TXF", 100, 102, kShared},
    {"PzMV.TXF", 130, 132, kShared},
    {"PzMV.TXF", 160, 162, kShared},
    {"PzMV.TXF", 190, 192, kShared},
    {"PzMV.TXF", 260, 264, kShared},
    {"PzMV.TXF", 300, 305, kShared},
    {"PzMV.TXS", 20, 22, kShared},  // sub-forms 20 and 50
    {"PzMV.TXS", 50, 52, kShared},
    {"DB.TSY", 10, 12, kLine},        // list-database titles and column header
    {"EL.TSY", 10, 12, kLine},        // the base list: titles and column header,
    {"EL.TSY", 40, 43, kShared},      // line mask and
    {"EL.TSY", 60, 63, kShared},      // detail mask
    {"MENU.TSY", 1, 1, kLine},        // the default key bar of mask pages and sub-windows
    {"SYS.TSY", 150, 150, kMessage},  // an edited list that could not be saved
    {"DIR.TSY", 8, 8, kLine},         // file choice: title, column header
    {"DIR.TSY", 11, 11, kLine},
    {"DIR.TSY", 20, 21, kMessage},     // no matching files; no folders
    {"DIR.TSY", 40, 49, kShared},      // the choice form in the frame's page
    {"DIR.TSY", 60, 65, kShared},      // the sub-window's form
    {"DIR.TSY", 100, 101, kLine},      // the sub-window's key bar and title
    {"DIR.TSY", 140, 151, kShared},    // the titled choice: key bar, title, form
    {"DbArtLi.TSY", 10, 12, kLine},    // test plans: titles and column header
    {"DbArtLi.TSY", 40, 47, kShared},  // list mask
    {"DbArtLi.TSY", 60, 79, kShared},  // detail mask
    {"DbArtLi.TXF", 10, 19, kShared},  // list, choose, detail, kind pop-up and short pages
    {"DbArtLi.TXF", 30, 37, kShared},
    {"DbArtLi.TXF", 50, 71, kShared},
    {"DbArtLi.TXF", 100, 103, kShared},
    {"DbArtLi.TXF", 300, 309, kShared},
    {"DbUsrLi.TSY", 10, 12, kLine},  // users: titles and column header
    {"DbUsrLi.TSY", 40, 45, kShared},
    {"DbUsrLi.TSY", 60, 67, kShared},
    {"DbUsrLi.TXF", 10, 17, kShared},
    {"DbUsrLi.TXF", 30, 37, kShared},
    {"DbUsrLi.TXF", 50, 59, kShared},
    {"DbUsrLi.TXF", 100, 103, kShared},
    {"DbUsrLi.TXF", 300, 309, kShared},
    {"PZ.TXF", 65, 66, kLine},         // key bar and title of the edit menu
    {"PZeEL.TXF", 10, 11, kLine},      // the base form file's list page,
    {"PZeEL.TXF", 30, 31, kLine},      // choose page,
    {"PZeEL.TXF", 50, 51, kLine},      // detail page
    {"PZeEL.TXF", 300, 301, kLine},    // and short detail page
    {"THEMEN.TME", 1, 1, kLine},       // the topics table: at least one topic
    {"PzTHM.TSY", 10, 12, kLine},      // topics: titles and column head
    {"PzTHM.TSY", 40, 45, kShared},    // line mask
    {"PzTHM.TSY", 60, 65, kShared},    // detail mask
    {"PzTAB.TSY", 10, 12, kLine},      // result table's heads and cells: titles, column head
    {"DHW.TSY", 52, 52, kMessage},     // hardware data: neither the block file nor its text form
    {"DHW.TSY", 54, 54, kMessage},     // hardware data: not saved
    {"SYS.TSY", 60, 60, kMessage},     // no memory for the editor's text
    {"SYS.TSY", 68, 69, kMessage},     // the editor's text holds a 0 byte, or is too long
    {"DOKU.TSY", 2, 2, kLine},         // the base document of a menu page
    {"DOKU.TSY", 10, 10, kLine},       // the count suffix of result, diagnosis and bin counts
    {"DOKU.TSY", 20, 20, kLine},       // page label once printing
    {"DOKU.TSY", 34, 39, kLine},       // result counts: good line and labels
    {"DOKU.TSY", 50, 52, kLine},       // title, header text, page label
    {"DOKU.TSY", 57, 58, kLine},       // key bar and title of the print-range form
    {"DOKU.TSY", 60, 61, kLine},       // the print-range form: fields 11 and 12
    {"DOKU.TSY", 81, 81, kMessage},    // the document list is full
    {"RMU.TSY", 2, 5, kLine},          // key bars and title of the editor and document pages
    {"DOKU.TSY", 28, 29, kLine},       // headings of the bin and diagnosis counts
    {"DOKU.TSY", 31, 32, kLine},       // plain statistics column head; histogram heading
    {"DOKU.TSY", 40, 44, kLine},       // printed statistics column heads
    {"Message.TXT", 5, 7, kLine},      // operator texts of the runner's message steps
    {"Message.TXT", 50, 50, kLine},    // operator text of a point started with its message
    {"Message.TXT", 10, 10, kShared},  // index text of a run (placeholders only)
    {"TEST.TSY", 52, 53, kLine},       // time texts after a run and after a single point
    {"TEST.TSY", 100, 100, kLine},     // message while the tester is prepared
    {"TEST.TSY", 258, 258, kLine},     // counter text
    {"HW.TSY", 21, 22, kLine},         // device error; tester flag
    {"TEST.TSY", 5, 5, kLine},         // the run's key bars: at its opening,
    {"TEST.TSY", 11, 14, kLine},       // running (phase 1, 2, later, later with the end asked),
    {"TEST.TSY", 20, 24, kLine},       // paused in the error state, paused,
    {"TEST.TSY", 31, 34, kLine},       // in the error state,
    {"TEST.TSY", 41, 43, kLine},       // holding after a result, a good piece, a repeat
    {"Message.TXT", 39, 39, kLine},    // heading of the diagnosis ranges
    {"STAT.TSY", 62, 62, kLine},       // "values" after a statistics count
    // The step, position and DPA editors: titles, masks, pages, pop-ups, menu and sub-forms.
    {"PzDSE.TSY", 10, 12, kLine},
    {"PzDSE.TSY", 19, 26, kLine},      // titles of the step kinds
    {"PzDSE.TSY", 40, 40, kShared},    // line mask,
    {"PzDSE.TSY", 60, 60, kShared},    // detail mask
    {"PzDSE.TSY", 110, 110, kShared},  // and the kind's context pop-up
    {"PzDSE.TXF", 10, 12, kShared},    // list, choose, detail and short pages,
    {"PzDSE.TXF", 30, 32, kShared},
    {"PzDSE.TXF", 50, 52, kShared},
    {"PzDSE.TXF", 300, 302, kShared},
    {"PzDSE.TXF", 100, 102, kShared},  // kind pop-up,
    {"PzDSE.TXF", 150, 152, kShared},  // list menu
    {"PzDSE.TXF", 250, 252, kShared},  // and repetition pop-up
    {"PzDPO.TSY", 10, 12, kLine},
    {"PzDPO.TSY", 19, 28, kLine},  // titles of the position states
    {"PzDPO.TSY", 40, 40, kShared},
    {"PzDPO.TSY", 60, 60, kShared},
    {"PzDPO.TSY", 110, 110, kShared},  // state and output-word context pop-ups
    {"PzDPO.TSY", 160, 160, kShared},
    {"PzDPO.TXF", 10, 12, kShared},
    {"PzDPO.TXF", 30, 32, kShared},
    {"PzDPO.TXF", 50, 52, kShared},
    {"PzDPO.TXF", 300, 302, kShared},
    {"PzDPO.TXF", 100, 102, kShared},
    {"PzDPO.TXS", 20, 22, kShared},  // sub-forms of output words 1 to 4
    {"PzDPO.TXS", 50, 52, kShared},
    {"PzDPO.TXS", 80, 82, kShared},
    {"PzDPO.TXS", 110, 112, kShared},
    {"PzDTC.TSY", 10, 12, kLine},  // tolerances: titles, line and detail masks, state pop-up
    {"PzDTC.TSY", 40, 45, kShared},
    {"PzDTC.TSY", 60, 89, kShared},
    {"PzDTC.TSY", 110, 110, kShared},
    {"PzDTC.TXF", 10, 17, kShared},  // list, choose, detail, pop-up and short detail pages
    {"PzDTC.TXF", 30, 37, kShared},
    {"PzDTC.TXF", 50, 81, kShared},
    {"PzDTC.TXF", 100, 102, kShared},
    {"PzDTC.TXF", 300, 306, kShared},
    {"PzDIA.TSY", 10, 12, kLine},  // diagnoses: titles, the kinds' titles 19-25, masks
    {"PzDIA.TSY", 19, 25, kLine},
    {"PzDIA.TSY", 40, 46, kShared},
    {"PzDIA.TSY", 60, 70, kShared},
    {"PzDIA.TSY", 110, 110, kShared},
    {"PzDIA.TXF", 10, 18, kShared},
    {"PzDIA.TXF", 30, 38, kShared},
    {"PzDIA.TXF", 50, 62, kShared},
    {"PzDIA.TXF", 100, 102, kShared},
    {"PzDIA.TXF", 300, 306, kShared},
    {"PzDSO.TSY", 10, 12, kLine},  // sort bins
    {"PzDSO.TSY", 40, 44, kShared},
    {"PzDSO.TSY", 60, 70, kShared},
    {"PzDSO.TSY", 110, 110, kShared},
    {"PzDSO.TXF", 10, 16, kShared},
    {"PzDSO.TXF", 30, 36, kShared},
    {"PzDSO.TXF", 50, 62, kShared},
    {"PzDSO.TXF", 100, 102, kShared},
    {"PzDSO.TXF", 300, 306, kShared},
    {"PzDPA.TSY", 10, 12, kLine},
    {"PzDPA.TSY", 40, 40, kShared},
    {"PzDPA.TSY", 60, 60, kShared},
    {"PzDPA.TXF", 10, 12, kShared},
    {"PzDPA.TXF", 30, 32, kShared},
    {"PzDPA.TXF", 50, 52, kShared},
    {"PzDPA.TXF", 300, 302, kShared},
    {"PzDPA.TXF", 100, 102, kShared},
    {"PzDPR.TSY", 10, 12, kLine},
    {"PzDPR.TSY", 19, 21, kLine},  // titles of the procedure kinds
    {"PzDPR.TSY", 40, 40, kShared},
    {"PzDPR.TSY", 60, 60, kShared},
    {"PzDPR.TSY", 110, 110, kShared},  // kind context pop-up,
    {"PzDPR.TSY", 112, 112, kShared},  // result-channel and channel-kind pop-ups
    {"PzDPR.TSY", 132, 132, kShared},
    {"PzDPR.TXF", 10, 12, kShared},
    {"PzDPR.TXF", 30, 32, kShared},
    {"PzDPR.TXF", 50, 52, kShared},
    {"PzDPR.TXF", 300, 302, kShared},
    {"PzDPR.TXF", 100, 102, kShared},
    {"ZV.TXF", 98, 100, kShared},      // a module's form: key bar, title, hardware code
    {"PzDPO.TXF", 132, 132, kShared},  // the positions view of a loaded program
    {"Message.TXT", 17, 17, kLine},    // a point's line in place of its values
    {"PzMS.TSY", 10, 12, kLine},       // measuring points: titles, line and detail masks,
    {"PzMS.TSY", 40, 40, kShared},
    {"PzMS.TSY", 60, 60, kShared},
    {"PzMS.TSY", 110, 110, kShared},  // context pop-up of the state and the flags
    {"PzMS.TXF", 10, 12, kShared},    // list, choose, detail and short pages,
    {"PzMS.TXF", 30, 32, kShared},
    {"PzMS.TXF", 50, 52, kShared},
    {"PzMS.TXF", 300, 302, kShared},
    {"PzMS.TXF", 100, 102, kShared},  // pop-ups of the kind, the state and the flags
    {"PzMS.TXF", 150, 152, kShared},
    {"PzMS.TXF", 180, 182, kShared},
    {"ZV.TXF", 200, 200, kShared},  // a point's raw block
    {"PzMRK.TSY", 10, 12, kLine},   // characteristics: titles, masks,
    {"PzMRK.TSY", 40, 40, kShared},
    {"PzMRK.TSY", 60, 60, kShared},
    {"PzMRK.TSY", 130, 149, kShared},  // quantity pop-up: field 1, boxes 10-17 and 18
    {"PzMRK.TSY", 180, 193, kShared},  // limit pop-up: field 1, boxes 10-14 and 18
    {"PzMRK.TXF", 10, 12, kShared},
    {"PzMRK.TXF", 30, 32, kShared},
    {"PzMRK.TXF", 50, 52, kShared},
    {"PzMRK.TXF", 300, 302, kShared},
    {"PzMRK.TXF", 100, 102, kShared},  // state pop-up
    {"DVG.TXF", 10, 12, kShared},      // general record, pages 0 and 1
    {"DVG.TXF", 60, 62, kShared},
    {"DTX.TXF", 10, 12, kShared},  // text record: short and full form
    {"DTX.TXF", 50, 52, kShared},
    {"Message.TXT", 27, 27, kLine},   // program caption ("#1" text 1, "#2" text 3)
    {"Message.TXT", 31, 33, kLine},   // labels of text 3 and text 1, of the notes
    {"Message.TXT", 41, 41, kLine},   // label of text 2
    {"CFG.TSY", 100, 101, kLine},     // printer choice: key bar, title
    {"CFG.TSY", 102, 107, kShared},   // and its list form: number, name, description
    {"CFG.TSY", 122, 122, kMessage},  // no printer to choose from
    {"CFG.TSY", 210, 211, kLine},     // access password: key bar, title
    {"CFG.TSY", 212, 212, kShared},   // and its form with field 99
    {"CFG.TXF", 10, 11, kLine},       // settings page 10: languages (fields 24, 25)
    {"CFG.TXF", 12, 13, kShared},
    {"CFG.TXF", 60, 61, kLine},    // settings page 60: printers 44, 45, PDF program 47,
    {"CFG.TXF", 62, 65, kShared},  // new password 42
    {"CFG.TXF", 310, 311, kLine},  // system folders: fields 10-13, 20-23, 30-33, 40-43
    {"CFG.TXF", 312, 327, kShared},
    {"PROG.TXF", 10, 11, kLine},  // program header page: header lines 10-17
    {"PROG.TXF", 12, 19, kShared},
    {"PROG.TXF", 30, 31, kLine},  // article list header page: lines 10-17
    {"PROG.TXF", 32, 39, kShared},
    {"PROG.TXF", 60, 61, kLine},  // load options: 3 load kind, 4 extra value, 5 table mask
    {"PROG.TXF", 62, 64, kShared},
    {"PROG.TXF", 120, 121, kLine},  // save form: header lines 10-17 and the options 3-5
    {"PROG.TXF", 122, 132, kShared},
    {"TEST.TXF", 40, 41, kLine},  // counter dialog: 10 value, 19 the value as shown
    {"TEST.TXF", 42, 43, kShared},
    {"SYS.TSY", 67, 67, kMessage},    // the CSV export written
    {"SYS.TSY", 105, 105, kMessage},  // a report template's line too long
    {"STAT.TSY", 13, 13, kLine},      // statistics title
    {"STAT.TSY", 20, 27, kLine},      // statistics pages 0-7
    {"STAT.TSY", 50, 52, kLine},      // statistic tables
    {"STAT.TSY", 63, 64, kLine},      // point dump: title, column head
    {"STAT.TSY", 71, 73, kLine},      // run-log listing: title, column head, labels
    {"STAT.TSY", 150, 159, kLine},    // report headings
    {"DOKU.TSY", 25, 25, kLine},      // program line
    {"Message.TXT", 34, 38, kLine},   // names block and hardware-data labels
    {"REP0.TXR", 1, 1, kShared},      // report templates
    {"REP1.TXR", 1, 1, kShared},
    {"REP2.TXR", 1, 1, kShared},
    {"REP3.TXR", 1, 1, kShared},
    {"REP4.TXR", 1, 1, kShared},
    {"REP5.TXR", 1, 1, kShared},
    {"REP6.TXR", 1, 1, kShared},
    {"REP7.TXR", 1, 1, kShared},
    {"REP8.TXR", 1, 1, kShared},
    {"REP9.TXR", 1, 1, kShared},
    {"RepBLC.TXR", 1, 1, kShared},
    {"DVG.TXF", 360, 361, kLine},    // the program's serial counter: key bar, title
    {"DVG.TXF", 362, 366, kShared},  // 10 value, 11 pattern, 14 width, 15 limit, 19 shown
    {"Message.TXT", 22, 22, kLine},  // the result table's cell map: footer line
    {"PzDSE.TSY", 3, 3, kLine},      // the tables' tags in the edit status line
    {"PzDPR.TSY", 3, 3, kLine},
    {"PzDTC.TSY", 3, 3, kLine},
    {"PzMS.TSY", 3, 3, kLine},
    {"TEST.TXF", 70, 71, kLine},  // data-file number counter: 10-15 the counter, 18 path, 19 name
    {"TEST.TXF", 72, 78, kShared},
    {"TEST.TXF", 100, 101, kLine},  // export counter, laid out as the file number counter
    {"TEST.TXF", 102, 108, kShared},
    {"TEST.TSY", 180, 181, kLine},  // test-mode form: start and hold (fields 3, 1, 8, 6)
    {"TEST.TSY", 182, 185, kShared},
    {"TEST.TSY", 230, 231, kLine},  // test-mode form: output and display (2, 4, 7, 21, 22)
    {"TEST.TSY", 232, 236, kShared},
    {"PAL.TSY", 60, 61, kLine},  // test-mode forms of the plan: 12 and 17; 18 and 20
    {"PAL.TSY", 62, 63, kShared},
    {"PAL.TSY", 130, 131, kLine},
    {"PAL.TSY", 132, 133, kShared},
    {"SQL0.TSY", 130, 131, kLine},  // test-mode form of the database values 11, 13-16
    {"SQL0.TSY", 132, 136, kShared},
    {"Tmod.TXF", 100, 101, kLine},  // test-mode form of the free values 40-47
    {"Tmod.TXF", 102, 109, kShared},
    {"TM.TXF", 10, 11, kLine},  // service test-mode forms: 3 and 5; 7, 21 and 22
    {"TM.TXF", 12, 13, kShared},
    {"TM.TXF", 60, 61, kLine},
    {"TM.TXF", 62, 64, kShared},
    {"TEST.TXF", 9, 9, kLine},  // the run's numbering view: title; form 12 (fields 1-3)
    {"TEST.TXF", 12, 14, kShared},
    {"STAT.TSY", 130, 130, kLine},  // the run's result view: title (#1 the piece's number)
    {"DATdisp.TXF", 3, 4, kLine},   // display pages: key bar, title; page p form 30p + 10
    {"DATdisp.TXF", 10, 15, kShared},
    {"DATdisp.TXF", 40, 45, kShared},
    {"DATdisp.TXF", 70, 75, kShared},
    {"DATdisp.TXF", 100, 105, kShared},
    {"DATdisp.TXF", 130, 135, kShared},
    {"DATdisp.TXF", 160, 165, kShared},
    {"DATdisp.TXF", 190, 195, kShared},
    {"DATdisp.TXF", 220, 225, kShared},
    {"DATdisp.TXF", 250, 255, kShared},
    {"DATdisp.TXF", 280, 285, kShared},
    {"DATdisp.TXF", 310, 315, kShared},
    {"DATdisp.TXF", 340, 345, kShared},
    {"DATdisp.TXF", 370, 375, kShared},
    {"DATdisp.TXF", 400, 405, kShared},
    {"DATdisp.TXF", 430, 435, kShared},
    {"DATdisp.TXF", 460, 465, kShared},
    {"DAT.TXF", 10, 11, kLine},  // data form n: key bar 30n + 10, title, form 30n + 12
    {"DAT.TXF", 12, 15, kShared},
    {"DAT.TXF", 40, 41, kLine},
    {"DAT.TXF", 42, 45, kShared},
    {"DAT.TXF", 70, 71, kLine},
    {"DAT.TXF", 72, 73, kShared},
    {"DAT.TXF", 100, 101, kLine},
    {"DAT.TXF", 102, 102, kShared},
    {"DAT.TXF", 130, 131, kLine},
    {"DAT.TXF", 132, 132, kShared},
    {"DAT.TXF", 160, 161, kLine},
    {"DAT.TXF", 162, 162, kShared},
    {"DAT.TXF", 190, 191, kLine},
    {"DAT.TXF", 192, 192, kShared},
    {"DAT.TXF", 220, 221, kLine},
    {"DAT.TXF", 222, 222, kShared},
    {"DAT.TXF", 250, 251, kLine},
    {"DAT.TXF", 252, 252, kShared},
    {"DAT.TXF", 280, 281, kLine},
    {"DAT.TXF", 282, 282, kShared},
    {"PzMRK.TXF", 130, 131, kLine},    // characteristics: rows page key bar, title; row form 132
    {"PzMRK.TXF", 132, 136, kShared},  // fields 12, 17, 91, 93, 94
    {"PzMRK.TXF", 210, 211, kLine},    // characteristics table page: key bar, title, form
    {"PzMRK.TXF", 212, 212, kShared},
    {"STAT.TSY", 45, 47, kLine},      // the point lists' titles: all, good, failed points
    {"STAT.TSY", 250, 251, kLine},    // a run of the run log asked for: key bar, title
    {"STAT.TSY", 252, 252, kShared},  // and its form with field 1 the test number

    // The run modes' pages and texts.
    {"Message.TXT", 60, 61, kMessage},  // a run not started: no program, run log missing
    {"DVG.TSY", 10, 11, kMessage},      // target quantity reached; reached, test on?
    {"SERV.TSY", 30, 31, kLine},        // single-point pages 30 and 160 and the block run's
    {"SERV.TSY", 160, 161, kLine},      // page 100: key bar, title and form
    {"SERV.TSY", 100, 101, kLine},
    {"SERV.TSY", 32, 63, kShared},
    {"SERV.TSY", 162, 175, kShared},
    {"SERV.TSY", 102, 103, kShared},
    {"MESSEN.TXF", 10, 11, kLine},         // characteristic page: key bar, title,
    {"MESSEN.TXF", 12, 36, kShared},       // form with field 99 the characteristic's number
    {"LAB.TXF", 10, 11, kLine, 10, 50},    // laboratory pages 0-9: key bar, title,
    {"LAB.TXF", 12, 43, kShared, 10, 50},  // form
};

// The table with its paged rows written out, one row per page.
const std::vector<Record> kRequired = [] {
  std::vector<Record> all;
  for (const Record& r : kRequiredRecords) {
    for (int page = 0; page < r.pages; ++page) {
      const int at = page * r.step;
      all.push_back({r.file, r.first + at, r.last + at, r.kind});
    }
  }
  return all;
}();

const fs::path kRoot = SERANTO_INSTALL_DIR;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Backslash folders of the settings onto the checkout's tree.
fs::path Native(const std::string& windowsPath) {
  std::string s = windowsPath;
  std::replace(s.begin(), s.end(), '\\', '/');
  return kRoot / s;
}

std::vector<fs::path> InstallationFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(kRoot)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name != "README.md" && name[0] != '.') {
      files.push_back(e.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Lines split at CR LF; the caller has checked the line ends.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string Bytes(const Kel_BLC& b) {
  return std::string(reinterpret_cast<const char*>(b.Data()), static_cast<std::size_t>(b.Length()));
}

bool CfgFrom(const fs::path& p, Kel_CFG_SYS* sys, Kel_CFG_USR* usr, std::string* bytes) {
  *bytes = ReadBytes(p);
  Kel_BLC_ASC text;
  text.SetText(bytes->c_str());
  return sys != nullptr ? sys->ParseLines(&text) : usr->ParseLines(&text);
}

TEST(Installation, EveryFileIsCp1252WithCrLfLineEnds) {
  const std::vector<fs::path> files = InstallationFiles();
  ASSERT_FALSE(files.empty());
  for (const fs::path& p : files) {
    // Run logs are records of bytes, not text.
    if (p.extension() == ".DUR") {
      continue;
    }
    const std::string b = ReadBytes(p);
    SCOPED_TRACE(p.string());
    ASSERT_GE(b.size(), 2u) << "empty file";
    EXPECT_EQ(b.substr(b.size() - 2), "\r\n") << "last line without CR LF";
    for (std::size_t i = 0; i < b.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(b[i]);
      const unsigned char next = i + 1 < b.size() ? static_cast<unsigned char>(b[i + 1]) : 0;
      if (c == '\r') {
        EXPECT_EQ(next, '\n') << "CR without LF at byte " << i;
      } else if (c == '\n') {
        EXPECT_TRUE(i > 0 && b[i - 1] == '\r') << "LF without CR at byte " << i;
      } else {
        EXPECT_FALSE(c < 0x20 && c != '\t') << "control byte " << int(c) << " at " << i;
        EXPECT_FALSE(c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
            << "byte " << int(c) << " is no CP1252 character, at " << i;
        // A lead byte followed by a continuation byte is what a UTF-8 editor writes for
        // umlauts ("Ã¼" in CP1252); no text of ours holds such a pair.
        EXPECT_FALSE(c >= 0xC2 && c <= 0xF4 && next >= 0x80 && next <= 0xBF)
            << "UTF-8 sequence at byte " << i;
      }
    }
  }
}

TEST(Installation, EveryRequiredRecordIsInEveryTextFolder) {
  Kel_CFG_SYS sys;
  std::string bytes;
  ASSERT_TRUE(CfgFrom(kRoot / "SYSDAT" / "SYS.CFG", &sys, nullptr, &bytes));
  int folders = 0;
  for (int lang = 0; lang < Kel_CFG_SYS::kEntries; ++lang) {
    const std::string folder(sys.TextFolder(lang)->Text());
    if (folder.size() <= 1) {
      continue;
    }
    ++folders;
    for (const Record& r : kRequired) {
      const fs::path p = Native(folder) / r.file;
      SCOPED_TRACE(p.string());
      ASSERT_TRUE(fs::exists(p));
      const std::vector<std::string> lines = Lines(ReadBytes(p));
      for (int n = r.first; n <= r.last; ++n) {
        ASSERT_LE(n, static_cast<int>(lines.size())) << "record " << n << " missing";
        const std::string& line = lines[n - 1];
        EXPECT_FALSE(line.empty()) << "record " << n << " empty";
        if (r.kind == kMessage) {
          const std::size_t semi = line.find(';');
          EXPECT_TRUE(semi != std::string::npos && semi > 0 && semi + 1 < line.size())
              << "record " << n << " is no caption;text: " << line;
        }
      }
    }
  }
  EXPECT_EQ(folders, 2) << "German and English text folders";
}

// The settings files stand as the program itself would write them, so a save after the
// first start changes no byte.
// The help pages the program names, with the anchors it asks for.
TEST(Installation, EveryTextFolderHasTheHelpPagesAndAnchors) {
  const struct {
    const char* file;
    std::vector<std::string> anchors;
  } pages[] = {
      {"F1.HTM", {"INDEX", "PLAN"}},
      {"INFO.HTM", {"START"}},
      {"TEST.HTM", {"TEST_MODUL", "START"}},
      {"MANUAL.HTM", {"START", "DMU", "INDEX", "PROG_MAKE", "PROG_MOD"}},
      {"SERANTO.HTM",
       {"START", "DOKU", "CKL_SUB", "PdfError", "PrintVersionError", "INDEX", "THEME", "PASSWORD",
        "CHECKLIST"}},
      {"DHW.HTM", {"START"}},
      {"SETUP.HTM", {"START", "LANGU"}},
      {"PLAN.HTM", {"START"}},
      {"ARBAN.HTM", {"START"}},
      {"PROG.HTM", {"START", "TOOLS"}},
      {"STAT.HTM", {"START"}},
      {"ZV.HTM", {"START"}},
      {"ZV_PSU.HTM", {"START"}},
      {"SERV.HTM", {"START"}},
  };
  for (const char* lang : {"DE", "EN"}) {
    for (const auto& page : pages) {
      const fs::path p = kRoot / "TXT" / lang / page.file;
      SCOPED_TRACE(p.string());
      ASSERT_TRUE(fs::exists(p));
      const std::string text = ReadBytes(p);
      for (const std::string& anchor : page.anchors) {
        EXPECT_NE(text.find("<A NAME=\"" + anchor + "\">"), std::string::npos) << anchor;
      }
    }
    EXPECT_TRUE(fs::exists(kRoot / "TXT" / lang / "MANUAL.PDF"));
  }
}

// Every topic names a theme menu of its own in the same text folder.
TEST(Installation, EveryTopicHasItsThemeMenu) {
  for (const char* lang : {"DE", "EN"}) {
    const fs::path folder = kRoot / "TXT" / lang;
    int topics = 0;
    for (const std::string& line : Lines(ReadBytes(folder / "THEMEN.TME"))) {
      // "1 index state number usage group NAME;text"
      std::size_t at = 0;
      for (int field = 0; field < 6 && at != std::string::npos; ++field) {
        at = line.find(' ', at);
        at = at == std::string::npos ? at : at + 1;
      }
      ASSERT_NE(at, std::string::npos) << line;
      const std::string name = line.substr(at, line.find(';', at) - at);
      SCOPED_TRACE(std::string(lang) + " " + name);
      ++topics;
      EXPECT_TRUE(fs::exists(folder / (name + ".TMU")));
    }
    EXPECT_GE(topics, 1) << lang;
  }
}

TEST(Installation, SettingsFilesAreWhatTheProgramWrites) {
  {
    Kel_CFG_SYS sys;
    std::string bytes;
    ASSERT_TRUE(CfgFrom(kRoot / "SYSDAT" / "SYS.CFG", &sys, nullptr, &bytes));
    Kel_BLC_ASC out;
    ASSERT_TRUE(sys.FormatLines(&out));
    EXPECT_EQ(Bytes(out), bytes);
  }
  {
    Kel_CFG_USR usr;
    std::string bytes;
    ASSERT_TRUE(CfgFrom(kRoot / "SYSDAT" / "USR.CFG", nullptr, &usr, &bytes));
    Kel_BLC_ASC out;
    ASSERT_TRUE(usr.FormatLines(&out));
    EXPECT_EQ(Bytes(out), bytes);
  }
}

TEST(Installation, TheFoldersOfTheSettingsExist) {
  Kel_CFG_SYS sys;
  std::string bytes;
  ASSERT_TRUE(CfgFrom(kRoot / "SYSDAT" / "SYS.CFG", &sys, nullptr, &bytes));
  const int groups[][2] = {{1, 0}, {1, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {4, 2}, {4, 3}};
  for (const auto& gi : groups) {
    const std::string folder(sys.Entry(gi[0], gi[1])->Text());
    EXPECT_TRUE(fs::is_directory(Native(folder))) << folder;
  }
}

// The program starts on the installation and finds every required record in both
// languages through its own text service.
TEST(Installation, TheProgramStartsOnItAndReadsEveryRecord) {
  char before[1265];
  ASSERT_GT(GetCurrentDirectoryA(sizeof before, before), 0u);
  std::string root = kRoot.string();
  std::replace(root.begin(), root.end(), '/', '\\');
  ASSERT_TRUE(SetCurrentDirectoryA(root.c_str()));
  Kel_CFG cfg;
  const bool started = cfg.Start("SERANTO for Z81");
  SetCurrentDirectoryA(before);
  ASSERT_TRUE(started);
  for (const Record& r : kRequired) {
    for (int n = r.first; n <= r.last; ++n) {
      std::string texts[2];
      for (int lang = 0; lang < 2; ++lang) {
        cfg.Usr().SetNumber(Kel_CFG_USR::NUM_TEXT_LANGUAGE, lang);
        Kel_BLC_STR line;
        EXPECT_TRUE(cfg.GetText(r.file, static_cast<std::int16_t>(n), &line))
            << r.file << " " << n << " language " << lang;
        texts[lang] = line.Text();
      }
      if (r.kind != kShared) {
        EXPECT_NE(texts[0], texts[1]) << r.file << " " << n << ": not translated";
      }
    }
  }
}

}  // namespace
