vemra32 +2 -n -r examples/stock.txt
