-- At most one open reservation holds a room on a business date, whatever
-- the hours and whichever station saves it.
CREATE UNIQUE INDEX ux_reserve_room_day ON T_预订事务 (预订房台代码, 查询日期)
    WHERE 排房状态 = 1 AND 取消预订否 = 0 AND 预订受理否 = 0;
