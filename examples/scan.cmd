vemra32 -v -u examples/scan.log
