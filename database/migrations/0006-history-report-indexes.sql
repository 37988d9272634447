-- The history reports read one person's or one item's lines over a range of
-- times, a booker's bills and reservations over a range of business days,
-- and the production summary's rows of one station.
CREATE INDEX ix_hconsume_orderer_date ON T_历史消费明细库 (点菜人代码, 日期);

CREATE INDEX ix_hconsume_giver_date ON T_历史消费明细库 (提赠人代码, 日期);

CREATE INDEX ix_hconsume_dish_date ON T_历史消费明细库 (菜品代码, 日期);

CREATE INDEX ix_hconsume_category_date ON T_历史消费明细库 (菜类代码, 日期);

CREATE INDEX ix_hbill_booker_qdate ON T_历史帐单库 (订位人代码, 查询日期);

CREATE INDEX ix_reserve_booker_qdate ON T_预订事务 (订位人代码, 查询日期);

CREATE INDEX ix_makesum_station ON T_出品汇总查询 (站点, 序号);
