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
13;61;1;Serial &link;
13;80;1;&Hardware data;
13;43;25;&Organisation;
13;19;1;&Z81;
12;0;0;&Help
16;100;1;&Manual;MANUAL.HTM#START
16;100;2;&About SERANTO;SERANTO.HTM#START
0
