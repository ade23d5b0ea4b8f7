vemra32 +1 examples/stock.txt
