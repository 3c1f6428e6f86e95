SERANTO home table: menu bar, start page and titles of the test station
Lines 1 to 9 are free; records from line 10 on, up to the record 0.







10;11;1;4Test station Z81;F1.HTM
11;1;0;Main menu
11;2;98;20;SYS.TSY
12;0;0;&Information
13;11;2;&Information page;INFO.HTM#START
13;11;12;Choose &theme menu;
15;0;0;
13;10;0;E&xit;
12;0;0;&Test
13;12;1;&Automatic test;TEST.HTM#TEST_MODUL
13;12;2;&Single measurement;
13;12;3;Measuring-point &list;
12;0;0;&Program
13;20;30;&Edit;
13;21;22;E&xtras;
12;0;0;&Statistics
13;30;31;&Overview;
13;31;48;E&xtras;
12;0;0;&Configuration
13;51;28;&Settings;
13;61;36;Serial &link settings;
13;61;51;Link &channels;
13;61;52;Link &data bytes;
13;61;54;Link control &bits;
13;61;55;Link &analogue values;
13;61;59;Link &terminal;
13;80;1;&Hardware data;
13;43;25;&Organisation;
15;0;0;
13;19;3;Z81: &import positions;
13;19;4;Z81: e&xport positions;
13;19;23;Z81: im&port tolerances;
13;19;24;Z81: expo&rt tolerances;
13;19;30;Z81: b&uild program;
13;19;41;Z81: &modify program;
12;0;0;&Help
16;100;1;&Manual;MANUAL.HTM#START
16;100;2;&About SERANTO;SERANTO.HTM#START
0
